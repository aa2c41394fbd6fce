#pragma once

// The zip package of an Office Open XML file (.docx, .xlsx): parts added by
// name, XML written with QXmlStreamWriter, user text cleaned by XmlSafeText.

#include "foundation/XmlText.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QXmlStreamWriter;

QByteArray XmlPart(const std::function<void(QXmlStreamWriter &)> &body);

// Relationship id, type and target.
struct TOoxmlRelation {
    QString Id, Type, Target;
};
QByteArray RelationshipsPart(const QList<TOoxmlRelation> &relations);
QString OfficeRelationType(const char *name); // ".../officeDocument/2006/relationships/" + name
// docProps/core.xml with a title.
QByteArray CorePropertiesPart(const QString &title);

// The parts are gathered and written at Close as one package.
class TOoxmlPackage
{
public:
    explicit TOoxmlPackage(const QString &fileName);
    bool Open(QString *error);
    bool Add(const QString &name, const QByteArray &bytes);
    bool Close(QString *error);

private:
    QString FFileName;
    std::vector<std::pair<QString, QByteArray>> FParts;
};

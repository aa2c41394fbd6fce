#pragma once

// The zip package of an Office Open XML file (.docx, .xlsx): parts added by
// name, XML written with QXmlStreamWriter, text cleaned of the control
// characters XML cannot carry.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QXmlStreamWriter;
class QuaZip;

QString XmlSafeText(const QString &text);
QByteArray XmlPart(const std::function<void(QXmlStreamWriter &)> &body);

// Relationship id, type and target.
struct TOoxmlRelation {
    QString Id, Type, Target;
};
QByteArray RelationshipsPart(const QList<TOoxmlRelation> &relations);
QString OfficeRelationType(const char *name); // ".../officeDocument/2006/relationships/" + name
// docProps/core.xml with a title.
QByteArray CorePropertiesPart(const QString &title);

class TOoxmlPackage
{
public:
    explicit TOoxmlPackage(const QString &fileName);
    ~TOoxmlPackage();
    bool Open(QString *error);
    // False once any part failed; later parts are skipped.
    bool Add(const QString &name, const QByteArray &bytes);
    bool Close(QString *error);

private:
    std::unique_ptr<QuaZip> FZip;
    bool FOk = true;
};

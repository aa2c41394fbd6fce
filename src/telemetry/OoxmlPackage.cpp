/*
 * Builds the XML parts of an Office Open XML package in memory and writes them out as one zip.
 * XmlPart supplies the document frame in which RelationshipsPart and CorePropertiesPart write. A
 * TOoxmlPackage is opened, given its parts and closed, and the file is written at Close.
 */
#include "telemetry/OoxmlPackage.h"

#include "foundation/ZipParts.h"

#include <QDateTime>
#include <QXmlStreamWriter>


// The body runs before the function returns, so a lambda may capture its arguments by reference.
// writeEndDocument also closes elements the body left open.
QByteArray XmlPart(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument();
    body(x);
    x.writeEndDocument();
    return out;
}

QString OfficeRelationType(const char *name)
{
    return QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") +
           QLatin1String(name);
}

QByteArray RelationshipsPart(const QList<TOoxmlRelation> &relations)
{
    return XmlPart([&relations](QXmlStreamWriter &x) {
        // Declared before the start element, the namespace lands on Relationships itself.
        x.writeDefaultNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
        x.writeStartElement(QStringLiteral("Relationships"));
        for (const TOoxmlRelation &r : relations) {
            // An empty element takes the attributes that follow and needs no writeEndElement.
            x.writeEmptyElement(QStringLiteral("Relationship"));
            x.writeAttribute(QStringLiteral("Id"), r.Id);
            x.writeAttribute(QStringLiteral("Type"), r.Type);
            x.writeAttribute(QStringLiteral("Target"), r.Target);
        }
        x.writeEndElement();
    });
}

QByteArray CorePropertiesPart(const QString &title)
{
    return XmlPart([&title](QXmlStreamWriter &x) {
        const QString cp =
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
        const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
        const QString dcterms = QStringLiteral("http://purl.org/dc/terms/");
        const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
        x.writeNamespace(cp, QStringLiteral("cp"));
        x.writeNamespace(dc, QStringLiteral("dc"));
        x.writeNamespace(dcterms, QStringLiteral("dcterms"));
        x.writeNamespace(xsi, QStringLiteral("xsi"));
        x.writeStartElement(cp, QStringLiteral("coreProperties"));
        x.writeTextElement(dc, QStringLiteral("title"), XmlSafeText(title));
        x.writeStartElement(dcterms, QStringLiteral("created"));
        // The value names the dcterms prefix as plain text, so the prefix declared above must keep
        // that spelling.
        x.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("dcterms:W3CDTF"));
        x.writeCharacters(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        x.writeEndElement();
        x.writeEndElement();
    });
}

TOoxmlPackage::TOoxmlPackage(const QString &fileName) : FFileName(fileName) {}

// Touches no file; it drops parts left from earlier use.
bool TOoxmlPackage::Open(QString *)
{
    FParts.clear();
    return true;
}

bool TOoxmlPackage::Add(const QString &name, const QByteArray &bytes)
{
    FParts.emplace_back(name, bytes);
    return true;
}

// The parts stay in the list afterwards, in the order they were added.
bool TOoxmlPackage::Close(QString *error)
{
    return WriteZipParts(FFileName, FParts, error);
}

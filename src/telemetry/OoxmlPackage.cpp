#include "telemetry/OoxmlPackage.h"

#include <QDateTime>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

QString XmlSafeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\n' || c == u'\t')
            out += c;
    return out;
}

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
        x.writeDefaultNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
        x.writeStartElement(QStringLiteral("Relationships"));
        for (const TOoxmlRelation &r : relations) {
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
        x.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("dcterms:W3CDTF"));
        x.writeCharacters(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        x.writeEndElement();
        x.writeEndElement();
    });
}

TOoxmlPackage::TOoxmlPackage(const QString &fileName) : FZip(std::make_unique<QuaZip>(fileName)) {}

TOoxmlPackage::~TOoxmlPackage() = default;

bool TOoxmlPackage::Open(QString *error)
{
    FOk = FZip->open(QuaZip::mdCreate);
    if (!FOk && error)
        *error = QStringLiteral("Архив не создаётся (код %1)").arg(FZip->getZipError());
    return FOk;
}

bool TOoxmlPackage::Add(const QString &name, const QByteArray &bytes)
{
    if (!FOk)
        return false;
    QuaZipFile f(FZip.get());
    FOk = f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) && f.write(bytes) == bytes.size();
    f.close();
    FOk = FOk && f.getZipError() == ZIP_OK;
    return FOk;
}

bool TOoxmlPackage::Close(QString *error)
{
    FZip->close();
    FOk = FOk && FZip->getZipError() == ZIP_OK;
    if (!FOk && error)
        *error = QStringLiteral("Ошибка записи архива (код %1)").arg(FZip->getZipError());
    return FOk;
}

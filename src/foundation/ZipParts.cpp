#include "foundation/ZipParts.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>

bool ReadZipPart(const QString &ZipPath, const QString &Part, QByteArray &Data)
{
    QuaZip zip(ZipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(Part))
        return false;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    Data = f.readAll();
    f.close();
    return f.getZipError() == UNZ_OK;
}

bool WriteZipParts(const QString &Path, const std::vector<std::pair<QString, QByteArray>> &Parts, QString *Error)
{
    const QString tmp = Path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    bool ok = true;
    {
        QuaZip zip(tmp);
        ok = zip.open(QuaZip::mdCreate);
        for (const auto &[name, data] : Parts) {
            if (!ok)
                break;
            QuaZipFile f(&zip);
            ok = f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) && f.write(data) == data.size();
            f.close();
            ok = ok && f.getZipError() == ZIP_OK;
        }
        if (zip.isOpen())
            zip.close();
        ok = ok && zip.getZipError() == ZIP_OK;
    }
    if (ok) {
        QFile::remove(Path);
        ok = QFile::rename(tmp, Path);
    }
    if (!ok) {
        QFile::remove(tmp);
        if (Error)
            *Error = QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(Path);
    }
    return ok;
}

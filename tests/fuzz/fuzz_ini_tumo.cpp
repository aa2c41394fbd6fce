// The ini engine on a tumo.ini from another installation: the start-up paths,
// every value read in each of its forms, stored passwords decoded, and the
// file rewritten after a change.

#include "window/Startup.h"
#include "foundation/db/md5hash.h"
#include "FuzzSupport.h"
#include "platform/core/IniFile.h"

#include <QFile>

#include <functional>

namespace
{

// Builds a seed by letting TMemIniFile write it: the caller's function fills in the values, and
// the finished file is read back as bytes. The entry point works in the opposite direction,
// passing an input to the start-up reader and then to a TMemIniFile of its own, which lists the
// sections and keys, reads each value and finally saves a change.
QByteArray iniSeed(const std::function<void(TMemIniFile &)> &fill)
{
    const QString path = fuzz::writeFile(QStringLiteral("seed.ini"), {});
    {
        TMemIniFile ini(path);
        fill(ini);
        // Values are held in memory until this call puts them in the file, which is read back
        // below.
        ini.UpdateFile();
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

std::vector<QByteArray> FuzzSeeds()
{
    return {iniSeed([](TMemIniFile &ini) {
                ini.WriteString(QStringLiteral("Path"), QStringLiteral("LOCAL"), QStringLiteral(".\\Схемы"));
                ini.WriteString(QStringLiteral("Path"), QStringLiteral("MAP"), QStringLiteral("C:\\MAP"));
                ini.WriteInteger(QStringLiteral("Mode"), QStringLiteral("DopLine"), 4);
                ini.WriteInteger(QStringLiteral("Mode"), QStringLiteral("N_Server"), 2);
                ini.WriteBool(QStringLiteral("Mode"), QStringLiteral("SHOW_SMENA_PASSWORD"), true);
                ini.WriteString(QStringLiteral("Alias"), QStringLiteral("USER_NAME"), QStringLiteral("USER_ZUL"));
                // Encoding with the program's own function gives the fuzzer a well-formed password
                // to mutate, which random bytes would hardly reach.
                ini.WriteString(QStringLiteral("Alias"), QStringLiteral("PASSWORD_"),
                                EncodePassword(QStringLiteral("пароль"), 1234));
                ini.WriteString(QStringLiteral("Alias_1"), QStringLiteral("SERVER_NAME"),
                                QStringLiteral("postgresql://host/db"));
            }),
            iniSeed([](TMemIniFile &ini) {
                ini.WriteFloat(QStringLiteral("Mode"), QStringLiteral("Scale"), 1.5);
                // The value holds quotes and an equals sign, the characters an ini reader may take
                // for syntax.
                ini.WriteString(QStringLiteral("Mode"), QStringLiteral("Quoted"), QStringLiteral("\"a=b\""));
            })};
}

QStringList FuzzDictionary()
{
    QStringList d;
    for (const char *w : {"[Path]", "[Mode]", "[Alias]", "[Alias_1]", "LOCAL=", "MAP=", "DopLine=", "N_Server=",
                          "C_Server=", "PASSWORD_=", "DEFAULT_PASSWORD_=", "USER_NAME=", "SERVER_NAME=", "\r\n",
                          "$", "0x", "\"", ";", "=", "\\", "..\\", "1.5E308"})
        d << fuzz::quoted(w);
    return d;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString path = fuzz::writeFile(QStringLiteral("tumo.ini"),
                                         QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    // ReadStartPaths gets the folder and not the file, so the input has to be stored there under
    // the name tumo.ini.
    ReadStartPaths(fuzz::workDir(), 4);
    TMemIniFile ini(path);
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString &s : sections) {
        // New lists for each section keep the keys of one from being looked up in another.
        QStringList keys, values;
        ini.ReadSection(s, keys);
        ini.ReadSectionValues(s, values);
        for (const QString &k : keys) {
            const QString v = ini.ReadString(s, k, QString());
            // The same text is asked for as a number, a flag and a float whatever it holds, so the
            // conversions meet values that do not fit them. The results are dropped.
            ini.ReadInteger(s, k, 0);
            ini.ReadBool(s, k, false);
            ini.ReadFloat(s, k, 0.0);
            // The test is on the start of the key and ignores case: password_1 is decoded, while
            // DEFAULT_PASSWORD_ is only read as a value.
            if (k.startsWith(QLatin1String("PASSWORD_"), Qt::CaseInsensitive)) {
                try {
                    // Text that cannot be decoded may be answered with an exception; that is no
                    // failure of the run.
                    DecodePassword(v);
                } catch (const std::exception &) {
                }
            }
        }
    }
    // Writing a value gives UpdateFile a change to save even when the input was empty.
    ini.WriteString(QStringLiteral("Mode"), QStringLiteral("DopLine"), QStringLiteral("5"));
    ini.UpdateFile();
    return 0;
}

// Temp.tmp: a dialog, a control on it and a list restore their bounds and
// column widths from the file.

#include "foundation/TempTmp.h"
#include "FuzzSupport.h"

#include <QDialog>
#include <QFile>
#include <QTreeWidget>

namespace
{

// The dialog is declared first because the two initialisers below it take its address. Both
// widgets are its children, so the dialog deletes them.
struct TForms {
    QDialog dialog;
    QWidget *control = new QWidget(&dialog);
    QTreeWidget *list = new QTreeWidget(&dialog);
    TForms()
    {
        control->setObjectName(QStringLiteral("Panel1"));
        list->setObjectName(QStringLiteral("ListView1"));
        list->setColumnCount(3);
        dialog.setGeometry(100, 100, 400, 300);
    }
};

// Built on the first call and kept for the life of the process. Qt widgets need a running
// application object, so FuzzSeeds calls fuzz::init before coming here.
TForms &forms()
{
    static TForms f;
    return f;
}

} // namespace

std::vector<QByteArray> FuzzSeeds()
{
    fuzz::init();
    TempTmpFileName = fuzz::writeFile(QStringLiteral("seed.tmp"), {});
    TForms &f = forms();
    TTempTmp(&f.dialog).SaveBounds();
    TTempTmp(f.control).SaveBounds();
    TTempTmp(&f.dialog).SaveColumnListView(f.list);
    // The dialog is not maximised, so this state is written by hand to get the key into the seed.
    TTempTmp(&f.dialog).WriteString(QStringLiteral("WindowState"), QStringLiteral("wsMaximized"));
    QFile file(TempTmpFileName);
    file.open(QIODevice::ReadOnly);
    return {file.readAll()};
}

QStringList FuzzDictionary()
{
    QStringList d;
    for (const char *w : {"[mnemo-fuzz.QDialog]", "[mnemo-fuzz.QWidget]", "Left=", "Top=", "Width=", "Height=",
                          "WindowState=", "wsMaximized", "wsMinimized", "wsNormal", "ListView1.Columns[",
                          "].Width=", "\r\n", "2147483647", "-2147483648", "4294967295", "16777215", "$80000000"})
        d << fuzz::quoted(w);
    return d;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    TempTmpFileName = fuzz::writeFile(QStringLiteral("Temp.tmp"),
                                      QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TForms &f = forms();
    // The dialog is shared between inputs, so its state and geometry are put back first. Otherwise
    // a result would depend on the input before it.
    f.dialog.setWindowState(Qt::WindowNoState);
    f.dialog.setGeometry(100, 100, 400, 300);
    {
        TTempTmp t(&f.dialog);
        t.LoadBounds(40);
        t.LoadColumnListView(f.list);
    }
    TTempTmp(f.control).LoadBounds(40);
    // Writes back whatever bounds the input produced, so saving also runs on restored values.
    TTempTmp(&f.dialog).SaveBounds();
    return 0;
}

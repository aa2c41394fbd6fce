// The font a font dialog is opened with: it comes up on the font's own style.

#include "platform/vcl/FontMap.h"

#include <QFontDatabase>
#include <QFontDialog>

#include <gtest/gtest.h>

TEST(FontMap, FontDialogOpensOnTheFontsOwnStyle)
{
    struct Case {
        const char *Windows;
        bool Bold, Italic;
    };
    // Tahoma stands for DejaVu Sans, whose plain face is "Book", not "Regular".
    const Case cases[] = {
        {"Arial", false, false}, {"Arial", true, false},       {"Arial", false, true},
        {"Arial", true, true},   {"Tahoma", false, false},     {"Tahoma", true, false},
        {"Tahoma", false, true}, {"Courier New", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Windows << (c.Bold ? " bold" : "") << (c.Italic ? " italic" : ""));
        const QFont font =
            makeFont(QString::fromLatin1(c.Windows), -11, c.Bold, c.Italic, false, false, false);
        if (QFontDatabase::styles(font.family()).isEmpty())
            continue; // the family is not installed here
        QFontDialog dlg(FontForDialog(font));
        dlg.setOption(QFontDialog::DontUseNativeDialog);
        const QFont shown = dlg.currentFont();
        EXPECT_EQ(shown.family(), font.family());
        EXPECT_EQ(shown.bold(), c.Bold) << shown.styleName().toStdString();
        EXPECT_EQ(shown.italic(), c.Italic) << shown.styleName().toStdString();
        EXPECT_EQ(shown.pointSize(), QFontInfo(font).pointSize());
    }
}

// What the user sees of the element designer: the kinds dialog, the picture
// editor with its text and test panels, its parameters, the kind flags and
// the magnifier, rendered as pictures (kept in MNEMO_SCREENSHOT_DIR when it
// is set).

#include "PropertiesTestSupport.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "properties/CustCompList.h"
#include "properties/FichePrinc.h"
#include "properties/Lupa.h"
#include "properties/ShapeCanvas.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The picture of a widget; saved when asked. True when it is not one colour.
bool shot(QWidget *w, const QString &name)
{
    // grab() paints the widget into a pixmap without reading the desktop, so a window covering it
    // does not show in the picture.
    const QImage img = w->grab().toImage();
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name + ".png"));
    // The corner pixel is the reference and the loops test each fourth pixel in both directions
    // (0, 4, 8 and so on). A mark that lies wholly between the samples is missed, which is enough
    // to tell a drawn window from an empty one.
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}

// Packs a small number into the pointer slot that AddObject offers. The number is a key and no
// address, so it must not be dereferenced; obj(1) and obj(2) of the scripts equal the second
// argument of the matching AddComp calls.
void *obj(int v)
{
    return reinterpret_cast<void *>(qintptr(v));
}

class DesignerScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerForPropertyTests();
        QDir::setCurrent(dir.path());
        // The dialogs' state file goes into the fixture's temporary directory, so sizes and ticks
        // saved by earlier runs cannot change the pictures.
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        TStringList libs, scripts;
        TCustCompList comps;
        libs.AddObject(QStringLiteral("Насосная"), obj(1));
        comps.AddComp(QStringLiteral("Задвижка"), 1, 1, TMyKindFlags{mkfLine, mkfCenterLine});
        scripts.AddObject(QStringLiteral("ConstrValRange=(0,1); Grid=20##Height=100 | Width=100 | Line1=6 | Line2=8 | "
                                         "Line3=10 | Pen.Color=-1 | Pen.Width=-1 | Brush.Style=1 | "
                                         "Polygon(10;20;90;80;90;20;10;80)~~Brush.Color=-1 | Brush.Style=0 | "
                                         "Ellipse(35;35;65;65)~~Pen.Color=-5 | Brush.Style=1 | Ellipse(35;35;65;65)~~"
                                         "MoveTo(50;0) | LineTo(50;20)"),
                          obj(1));
        comps.AddComp(QStringLiteral("Бак"), 2, 0, TMyKindFlags{mkfGround});
        scripts.AddObject(QStringLiteral("Height=100 | Width=100 | Pen.Color=-1 | Rectangle(10;10;90;90)"), obj(2));
        SetCustomComps(&libs, &comps, &scripts);
    }
    void TearDown() override { finalizeSys_Obj_Utl(); }
    QTemporaryDir dir;
    TScriptedAnswerer answers;
};

TEST_F(DesignerScreens, DialogsAndMagnifier)
{
    TfmCustCompList d;
    d.resize(760, 260);
    d.show();
    EXPECT_TRUE(shot(&d, "user_kinds"));

    TfmKindFlags flags;
    flags.SetFlags(TMyKindFlags{mkfBus, mkfEndLine});
    flags.show();
    EXPECT_TRUE(shot(&flags, "kind_flags"));

    // The handler is queued before EditPicture is called below, because it acts as the user of the
    // dialog that call opens. The cast is unchecked: it holds as long as the next dialog is the
    // picture editor.
    answers.QueueDialog([](QDialog *dlg) {
        auto *w = static_cast<TFichePrinc *>(dlg);
        w->resize(1500, 950);
        w->show();
        w->cbText->setChecked(true);
        w->ToggleTest();
        w->Opening();
        w->Canvas()->ClearSelection(true);
        w->ChooseLayer(0);
        w->Canvas()->MouseDown({50, 50}, false);
        w->SaveToText();
        EXPECT_LE(w->minimumSizeHint().width(), 1600) << "fits the screen";
        EXPECT_TRUE(shot(w, "picture_editor"));
        w->Properties()->Load(w->Picture());
        w->Properties()->show();
        EXPECT_TRUE(shot(w->Properties(), "picture_parameters"));
        w->Properties()->hide();
        // Answering with cancel ends the editor without accepting the picture that the handler has
        // played with.
        return mrCancel;
    });
    d.SetCurrRow(1);
    d.EditPicture();

    TFLupa lupa;
    lupa.resize(220, 260);
    // Stands in for the desktop with a chequerboard of 6 pixel cells, reckoned from the absolute
    // position: at (300, 300) the sum is 50 + 50, even, so white; at (306, 300) it is 51 + 50,
    // odd, so blue. The picture is thus the same on any desktop.
    lupa.Loupe1->Grabber = [](const QRect &r) {
        QImage img(r.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                if (((r.x() + x) / 6 + (r.y() + y) / 6) % 2)
                    img.setPixel(x, y, qRgb(40, 90, 200));
        return img;
    };
    lupa.show();
    lupa.Loupe1->Capture(QPoint(300, 300));
    EXPECT_TRUE(shot(&lupa, "magnifier"));
}

} // namespace

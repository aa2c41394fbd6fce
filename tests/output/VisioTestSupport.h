/*
 * Gives each drawing export test a throwaway program folder that is also the working folder, so
 * that files named by relative paths stay inside it. SetUp registers the kinds, makes the scheme
 * box and writes a stencil whose masters are all the same square under different names. A test
 * then adds a mapping file, a scroll range and polylines as it needs them, and runs the conversion
 * through conv. TearDown drops the box and leaves the folder before the temporary directory is
 * deleted.
 */
#pragma once

// What the drawing export tests share: a program folder with ZulVisio, a
// small stencil written by our own package writer, a mapping file, and a
// scheme box with the element kinds registered.

#include "../elements/kinds/KindsTestSupport.h"

#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "output/VisioConvert.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace visiotest
{

// A master: a unit square with a geometry of four lines.
inline QString squareShape()
{
    // The local pin carries formulas as well as values, so it stays in the centre when an instance
    // gets another size. The fourth LineTo returns to 0,0, where MoveTo began, which closes the
    // outline.
    return QStringLiteral(
        "<Shape ID='5' Type='Shape' LineStyle='0' FillStyle='0' TextStyle='0'>"
        "<Cell N='PinX' V='0.5'/><Cell N='PinY' V='0.5'/><Cell N='Width' V='1'/><Cell N='Height' V='1'/>"
        "<Cell N='LocPinX' V='0.5' F='Width*0.5'/><Cell N='LocPinY' V='0.5' F='Height*0.5'/>"
        "<Section N='Geometry' IX='0'>"
        "<Row T='MoveTo' IX='1'><Cell N='X' V='0'/><Cell N='Y' V='0'/></Row>"
        "<Row T='LineTo' IX='2'><Cell N='X' V='1'/><Cell N='Y' V='0'/></Row>"
        "<Row T='LineTo' IX='3'><Cell N='X' V='1'/><Cell N='Y' V='1'/></Row>"
        "<Row T='LineTo' IX='4'><Cell N='X' V='0'/><Cell N='Y' V='1'/></Row>"
        "<Row T='LineTo' IX='5'><Cell N='X' V='0'/><Cell N='Y' V='0'/></Row>"
        "</Section></Shape>");
}

inline QString tool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    // A crashed program has no usable exit code, so it is reported as -1, which keeps it apart
    // from a normal end with 0.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// libvisio's converter, the independent reader of the written drawings.
inline bool haveVsd2xhtml()
{
    return !QStandardPaths::findExecutable(QStringLiteral("vsd2xhtml")).isEmpty();
}

struct VisioFixture : ::testing::Test {
    QTemporaryDir dir;
    // Taken when the fixture is constructed, which is before SetUp changes the folder.
    QString savedCwd = QDir::currentPath();
    std::unique_ptr<TKindsScheme> box;
    TScriptedAnswerer answers;
    TVisioConversion conv;

    void SetUp() override
    {
        registerKindsForTests();
        registerMyPoint();
        registerLine();
        registerMyPoliLine();
        // The stencil's folder has to exist before writeStencil runs at the end of SetUp.
        QDir::setCurrent(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("ZulVisio"));
        conv.VisioDir = visioDir();
        box = makeBox();
        writeStencil(stencil(), {QStringLiteral("Выключатель"), QStringLiteral("Трансформатор")});
    }
    void TearDown() override
    {
        box.reset();
        QDir::setCurrent(savedCwd);
    }
    QString visioDir() const { return VisioDirOf(dir.path()); }
    QString stencil() const { return QDir(visioDir()).filePath(QStringLiteral("Наши элементы.vssx")); }
    QString mappingFile() const { return VisioMappingFile(visioDir()); }
    static void writeStencil(const QString &path, const QStringList &names)
    {
        std::vector<std::pair<QString, QString>> masters;
        for (const QString &n : names)
            masters.emplace_back(n, squareShape());
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(WriteStencil(path, masters));
    }
    // The mapping file: the stencil and key=master lines.
    void writeMapping(const QStringList &pairs, const QString &stencilPath = {})
    {
        QStringList lines{QStringLiteral("[FILE_VSS]"),
                          QStringLiteral("ZUL_VSS=") + QDir::toNativeSeparators(stencilPath.isEmpty() ? stencil() : stencilPath),
                          QStringLiteral("[ZUL_VISIO]")};
        // The pairs must come last, so that they fall under the ZUL_VISIO section.
        lines += pairs;
        ASSERT_TRUE(writeAnsiLines(mappingFile(), lines));
    }
    // The page's vertical extent: 960 pixels, 10 inches at 96 ppi.
    void setRange(int h = 960, int w = 1920)
    {
        box->VertScrollBar()->SetRange(h);
        box->HorzScrollBar()->SetRange(w);
    }
    TMyPoliLine *polyline(std::initializer_list<TPoint> pts, TPLAppointment a = plaLine)
    {
        auto *p = new TMyPoliLine(box.get());
        // The bounds are set first because points are added relative to Left and Top. Both are
        // read again for each point, so the callers' scheme coordinates stay right even if adding
        // a point moves the corner.
        p->SetBounds(0, 0, 5, 5);
        for (const TPoint &s : pts)
            p->Add(TPoint(s.X - p->Left(), s.Y - p->Top()));
        p->SetAppointment(a);
        p->SetParent(box.get());
        return p;
    }
    QStringList missingTexts() const
    {
        QStringList r;
        for (const TVisioMissing &m : conv.Missing)
            r << m.Text;
        return r;
    }
};

} // namespace visiotest

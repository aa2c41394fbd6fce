// The program's end: "Выход" of the main window ends the program whatever
// else is on screen, and the windows it leaves close as they do then and
// write what they keep.

#include "WindowTestSupport.h"

#include "addressing/generator/GenTmaTu.h"
#include "foundation/TempTmp.h"
#include "platform/core/AnsiText.h"
#include "telemetry/uEditPassp.h"
#include "window/Startup.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace
{

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? fromAnsi(f.readAll()) : QStringLiteral("<none>");
}

struct ProgramEnd : ::testing::Test {
    QTemporaryDir run;
    QString saved = QDir::currentPath();
    static void SetUpTestSuite() { initializeUnits(); }
    void SetUp() override { QDir::setCurrent(run.path()); }
    void TearDown() override { QDir::setCurrent(saved); }
};

} // namespace

// The generator, its memos filled, and the passport editor stay on screen
// while the user chooses "Выход" (Alt+X) in the main window: the generator
// asks its question, and whatever the answer the program ends, the memos
// and both windows' bounds written.
TEST_F(ProgramEnd, ExitEndsTheProgramAndTheWindowsLeftWriteWhatTheyKeep)
{
    const struct {
        const char *what;
        TModalResult answer;
    } cases[] = {{"the rows saved", mrYes}, {"not saved", mrNo}, {"cancelled", mrCancel}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString memo1 = QStringLiteral("Ввод # кВ\nЯчейка #"), memo2 = QString::fromUtf8(c.what);
        TScriptedAnswerer answers;
        answers.Queue(c.answer);
        if (c.answer == mrYes)
            answers.Queue(mrNo); // "Вы действительно хотите сохранить данные?"
        bool stuck = false;
        QTimer::singleShot(0, qApp, [&] {
            TEditMnemo *main = EditMnemoTable[1];
            ASSERT_NE(main, nullptr);
            TLGenTmaTu *gen = LGenTmaTu();
            gen->Memo1->setPlainText(memo1);
            gen->Memo2->setPlainText(memo2);
            gen->show();
            gen->resize(700, 450);
            TfmEditPassp *passport = TfmEditPassp::Instance();
            passport->show();
            passport->resize(500, 400);
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main));
            QTest::keyClick(main, Qt::Key_X, Qt::AltModifier);
        });
        // Should the program go on, the test ends it.
        QTimer::singleShot(15000, qApp, [&] {
            stuck = true;
            for (QWidget *w : QApplication::topLevelWidgets())
                w->hide();
            QCoreApplication::exit(99);
        });
        const int rc = RunProgramBlock(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        EXPECT_FALSE(stuck) << "the program went on after \"Выход\"";
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(EditMnemoCount, 0);
        EXPECT_FALSE(LGenTmaTuExists());
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        ASSERT_FALSE(answers.Asked().empty());
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Сохранить изменения ?"));
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_EQ(readText(QStringLiteral("Memo.tmp")), QStringLiteral("Ввод # кВ\r\nЯчейка #\r\n"));
        EXPECT_EQ(readText(QStringLiteral("Memo2.tmp")), memo2 + QStringLiteral("\r\n"));
        TIniFile state(TempTmpFileName);
        for (const char *form : {"TLGenTmaTu", "TfmEditPassp"}) {
            const QString section = TempTmpSectionName(QString::fromLatin1(form));
            EXPECT_GT(state.ReadInteger(section, QStringLiteral("Width"), 0), 0) << form;
        }
        QFile::remove(TempTmpFileName);
    }
}

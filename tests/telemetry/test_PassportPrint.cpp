// The passport printed on the system's printer: a job the printer did not
// finish is told as every print path tells it, and is not reported as done.

#include "support/PrintQueue.h"
#include "support/TestSupport.h"

#include "foundation/VexDialogs.h"
#include "telemetry/uPasspView.h"

#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

const testsupport::PrintQueue *const gQueue = testsupport::PrintQueue::Install();

TEST(PassportPrint, AJobThePrinterDidNotFinishIsToldAndNotReportedAsDone)
{
    if (gQueue->Name().isEmpty())
        GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
    TScriptedAnswerer answers;
    TfmPasspView *v = TfmPasspView::Instance();
    v->rv->setPlainText(QStringLiteral("ПАСПОРТ\nТрансформатор Т1 / 400"));
    EXPECT_TRUE(v->PrintPassport());
    EXPECT_TRUE(answers.Asked().empty());
    {
        // The printer cannot make the file it hands to the queue.
        QTemporaryDir dir;
        const testsupport::EnvVar tmp("TMPDIR", dir.filePath(QStringLiteral("no such folder")).toLocal8Bit());
        EXPECT_FALSE(v->PrintPassport());
    }
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Принтер не завершил печать")))
        << answers.LastAsked().Text.toStdString();
    EXPECT_TRUE(answers.LastAsked().Text.contains(gQueue->Name()));
    TfmPasspView::DestroyInstance();
}

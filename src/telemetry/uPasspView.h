#pragma once

// "Паспорт оборудования": the passport as a document. Its view can sit in
// another window (the passport editor's view tab, the passport page) or in
// the form itself; the form previews its pages and prints it.

#include "telemetry/PassportContent.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;
class QTableWidget;
class QTextDocument;
class QTextEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;

class TfmPasspView : public QWidget
{
    Q_OBJECT
public:
    explicit TfmPasspView(QWidget *parent = nullptr);
    ~TfmPasspView() override;

    // The one instance, created on first use and kept.
    static TfmPasspView *Instance();
    static TfmPasspView *Existing();
    static void DestroyInstance();

    void OpenPassport(QWidget *parent, const QString &tma, const TPassportNames &names,
                      const QTableWidget *grid, const QPlainTextEdit *comment, int valuesCol, bool addToPool);
    // Reads the names first; nothing when the equipment has no full name.
    void OpenPassport(QWidget *parent, const QString &tma, const QTableWidget *grid,
                      const QPlainTextEdit *comment, int valuesCol, bool addToPool);
    void SetViewParent(QWidget *parent);
    // The passport commands of a window with a view sheet: the document the
    // sheet shows as it is, else the one Open loads into the form first.
    static void PreviewFrom(bool inViewSheet, const std::function<void(TfmPasspView *)> &Open);
    // A document loaded only to be printed goes again.
    static void PrintFrom(bool inViewSheet, const std::function<void(TfmPasspView *)> &Open);
    // Back to editing: the form closes, takes its view back and drops the document.
    void LeaveSheet();
    void Preview(bool view);
    // Prints on the system's default printer; false (said) when there is
    // none or the printer did not finish.
    bool PrintPassport();
    // Prints on printer, set up as the passport's pages; false when the
    // printer did not begin or end.
    bool PrintTo(QPrinter *printer);
    void Clear();
    bool HasDocument() const;
    // Whether the document view sits in the form itself.
    bool ViewInForm() const;
    int ClientPageWidth() const { return FClientPageWidth; }
    bool InPreview() const { return FPreview; }
    QTextDocument *Document() const;
    int PageCount() const;
    int CurrentPage() const;
    void GoToPage(int tag); // 1 first, 2 previous, 3 next, 4 last
    void SetZoomText(const QString &text);

    // The printer every print and preview uses (A4, margins 20/10/10/10 mm).
    static void SetupPrinter(QPrinter *printer);

    QTextEdit *rv = nullptr;
    QPrintPreviewWidget *RVPreview = nullptr;
    QToolBar *ToolBar1 = nullptr, *ToolBar2 = nullptr;
    QToolButton *tbToPageWidth = nullptr, *tbPreview = nullptr, *tbPrint1 = nullptr, *tbDocument = nullptr,
                *tbFirst = nullptr, *tbPrior = nullptr, *tbNext = nullptr, *tbLast = nullptr,
                *tbPrint2 = nullptr;
    QSpinBox *seZoom = nullptr;
    QComboBox *cbZoom = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void updatePageButtons();
    void zoomChanged();
    std::unique_ptr<QTextDocument> pagedCopy(const QPrinter *printer) const;

    int FClientPageWidth = 0;
    bool FPreview = false;
    QVBoxLayout *FBody = nullptr;
    std::unique_ptr<QPrinter> FPrinter;
};

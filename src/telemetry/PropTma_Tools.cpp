// The tools of the formula page of the property frame: pickers that append
// to the formula, deleting the last piece, the component tree, the hint.

#include "telemetry/PropTma.h"

#include "foundation/VexDialogs.h"
#include "telemetry/FormulaTools.h"
#include "telemetry/Strings2List.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

namespace
{

// The dialogs live for the rest of the session, one each.
template <class T> T *single(QPointer<T> &p)
{
    // QPointer turns null when its dialog is destroyed, for example together with a parent window,
    // and the next call then builds a new one. Callers should fetch the dialog through this
    // function each time instead of keeping the pointer.
    if (!p) {
        p = new T;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, p.data(), &QObject::deleteLater);
    }
    return p;
}
QPointer<TSelFunction> gSelFunction;
QPointer<TSelDigit> gSelDigit;
QPointer<TFZnak> gZnak;
QPointer<TFViewParts> gViewParts;

// Puts the window over the button, with the left edges or the right edges aligned. For a button 24
// wide and a window 300 wide, rightEdge shifts the window by 24 - 300 = -276, so that it extends
// to the left.
void placeAt(QWidget *w, QToolButton *b, bool rightEdge = false)
{
    const QPoint p = b->mapToGlobal(QPoint(rightEdge ? b->width() - w->width() : 0, 0));
    w->move(p);
}

} // namespace

void CloseFormulaPalette()
{
    // The pointer is tested directly, not through single(), which would create the palette just to
    // close it.
    if (gZnak && gZnak->isVisible())
        gZnak->close();
}

// Builds the buttons in the order of the calls, which is their order on the bar. The click
// handlers are connected here, so a new tool needs its button and its connection in this place.
void TTMAProp::buildFormulaTools(QHBoxLayout *bar)
{
    // The button member is passed by reference and filled here, so that the handlers can later
    // place their dialogs next to it. The returned pointer lets the call stand directly inside
    // connect.
    auto tool = [bar, this](QToolButton *&b, const char *name, const QString &hint, const QString &text) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    connect(tool(TB_SelTMA, "TB_SelTMA", QStringLiteral("Добавить параметр"), QStringLiteral("@")),
            &QToolButton::clicked, this, [this] { TB_SelTMAClick(); });
    connect(tool(TB_Digit, "TB_Digit", QStringLiteral("Добавить число"), QStringLiteral("123")),
            &QToolButton::clicked, this, [this] { TB_DigitClick(); });
    connect(tool(TB_Function, "TB_Function", QStringLiteral("Добавить функцию"), QStringLiteral("f(x)")),
            &QToolButton::clicked, this, [this] { TB_FunctionClick(); });
    tool(TB_Operation, "TB_Operation", QStringLiteral("Добавить знак или скобку"), QStringLiteral("+-"));
    // The button has two parts: a click on its face opens the palette, the arrow opens the menu
    // with the same kind of signs.
    TB_Operation->setPopupMode(QToolButton::MenuButtonPopup);
    connect(TB_Operation, &QToolButton::clicked, this, [this] { TB_OperationClick(); });
    SignPop = new QMenu(this);
    SignPop->setObjectName(QStringLiteral("SignPop"));
    const std::pair<const char *, const char *> signs[] = {
        {"Плюс", " + "}, {"Минус", " - "}, {"Умножить", " * "}, {"Делить", " / "},
        {"Открывающая скобка (", " ( "}, {"Закрывающая скобка )", " ) "}};
    for (const auto &s : signs) {
        const QString text = QString::fromUtf8(s.second);
        // The text is captured by value because the loop variable is gone by the time the action
        // is triggered.
        SignPop->addAction(QString::fromUtf8(s.first), this, [this, text] {
            AppendFormula(text);
            E_Formula->setFocus();
        });
    }
    QMenu *logic = SignPop->addMenu(QStringLiteral("Логические операции"));
    const char *const logics[] = {"Меньше                 <", "Больше                  >", "Равно                     =",
                                  "Меньше равно       <=", "Больше равно        >=", "Не равно                <>",
                                  "Логическое 'и'        &&", "Логическое 'или '   |", "Логическое 'нет'    ~",
                                  "Разделитель          ;"};
    for (const char *l : logics) {
        const QString caption = QString::fromUtf8(l);
        // The text comes from the caption: its last sign, or its last two.
        const QString plain = QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
        const QChar last = plain.back();
        // A caption ending in <, = or > yields its last two characters, which covers both "<=" and
        // a single "<" with the blank before it. Other signs yield one character. A caption shows
        // && because a menu takes a single & for a shortcut mark; the formula receives " & ".
        const QString text = last == u'<' || last == u'=' || last == u'>'
                                 ? QLatin1Char(' ') + plain.right(2) + QLatin1Char(' ')
                                 : QLatin1Char(' ') + QString(last) + QLatin1Char(' ');
        QAction *a = logic->addAction(caption, this, [this, text] { AppendFormula(text); });
        if (plain.endsWith(u';'))
            a->setToolTip(QStringLiteral("Разделитель между операндами в функции IF"));
    }
    TB_Operation->setMenu(SignPop);
    bar->addSpacing(8);
    connect(tool(TB_Clear, "TB_Clear", QStringLiteral("Очистить формулу"), QStringLiteral("C")),
            &QToolButton::clicked, this, [this] { TB_ClearClick(); });
    connect(tool(TB_Delete, "TB_Delete", QStringLiteral("Удалить последний символ"), QStringLiteral("←")),
            &QToolButton::clicked, this, [this] { TB_DeleteClick(); });
    bar->addSpacing(8);
    connect(tool(TB_Chek, "TB_Chek", QStringLiteral("Проверить формулу"), QStringLiteral("✓")),
            &QToolButton::clicked, this, [this] { TB_ChekClick(); });
    connect(tool(TB_Get_Function_Res, "TB_Get_Function_Res",
                 QStringLiteral("Проверка сохраненного расчета по реальным данным"), QStringLiteral("=")),
            &QToolButton::clicked, this, [this] { TB_Get_Function_ResClick(); });
    connect(tool(ViewStructure, "ViewStructure", QStringLiteral("Посмотреть составные части "), QStringLiteral("⊞")),
            &QToolButton::clicked, this, [this] { ViewStructureClick(); });
    connect(tool(TBError, "TBError", QStringLiteral("Информация о Расчёте!"), QStringLiteral("!")),
            &QToolButton::clicked, this, [this] { TBErrorClick(); });
    bar->addSpacing(8);
    // The code -3 is also what TB_SelTMAClick passes to PickParameter. Both places have to use the
    // same code for this choice of kinds to govern that picker.
    connect(tool(tbSelTMAAccount, "tbSelTMAAccount",
                 QStringLiteral("Установить виды параметров,\r\nкоторые можно выбирать\r\nв виде составляющих"),
                 QStringLiteral("…")),
            &QToolButton::clicked, this,
            [] { EditTagKinds({{QStringLiteral("Составляющие расчета"), -3}}); });
    bar->addStretch();
}

// Text goes to the end wherever the cursor stands, since the tools build the formula from left to
// right. Inserting, unlike setting the whole text, keeps the undo history.
void TTMAProp::AppendFormula(const QString &Text)
{
    E_Formula->moveCursor(QTextCursor::End);
    E_Formula->insertPlainText(Text);
}

void TTMAProp::TB_SelTMAClick()
{
    QString tma, name;
    if (!PickParameter || !PickParameter(QStringLiteral("-3"), QString(), tma, name))
        return;
    // A calculation must not refer to itself. The check ignores case and covers the direct
    // reference; longer loops through other parameters are not examined here.
    if (tma.compare(ETMA->text(), Qt::CaseInsensitive) == 0) {
        MessageDlgAtMouse(QStringLiteral("Адрес выбранного расчёта равен текущему!"), mtError, {mbOK}, 0);
        return;
    }
    // The component list and the formula are extended together, so that the new address appears in
    // both.
    AddBalansRow(tma, name, QString());
    AppendFormula(QStringLiteral("@") + tma);
}

void TTMAProp::TB_DigitClick()
{
    TSelDigit *d = single(gSelDigit);
    placeAt(d, TB_Digit);
    // The dialog is reused, so the number from last time has to be removed before it opens.
    d->E_Digit->clear();
    if (ExecModal(d) == mrOk)
        AppendFormula(d->E_Digit->text().toUpper());
}

void TTMAProp::TB_FunctionClick()
{
    TSelFunction *f = single(gSelFunction);
    placeAt(f, TB_Function);
    // The list may have no current row even after OK. The opening bracket is added with the name;
    // the closing one is left to the user, who has it among the signs.
    if (ExecModal(f) == mrOk && f->L_Func->currentItem())
        AppendFormula(f->L_Func->currentItem()->text() + QLatin1Char('('));
}

// Unlike the other pickers this one is shown without blocking, so that several signs can be
// entered in a row.
void TTMAProp::TB_OperationClick()
{
    TFZnak *z = single(gZnak);
    // On its own the palette would sit under the modal window that shows
    // this frame and be blocked by it: it belongs to that window.
    if (z->parentWidget() != window())
        z->setParent(window(), z->windowFlags());
    placeAt(z, TB_Operation);
    // The palette is shared by all frames, so it is pointed at this frame's formula on each
    // opening.
    z->setFormula(E_Formula);
    z->show();
    z->raise();
}

void TTMAProp::TB_ClearClick()
{
    E_Formula->clear();
    BalansList->clear();
}

// Removes the last piece: a whole run of digits, Latin letters and @, or else one character.
// "@1A25 + 3" loses "3", then the blank, the plus and the blank one by one, then "@1A25" at once.
// A point is no word character, so 12.5 takes three steps.
void TTMAProp::TB_DeleteClick()
{
    QString t = E_Formula->toPlainText();
    if (t.isEmpty())
        return;
    auto word = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'@';
    };
    int n = int(t.size());
    if (word(t[n - 1]))
        while (n > 0 && word(t[n - 1]))
            --n;
    else
        --n;
    E_Formula->setPlainText(t.left(n));
    // setPlainText puts the cursor back at the start, so it is moved to the end again for further
    // typing.
    E_Formula->moveCursor(QTextCursor::End);
}

void TTMAProp::ViewStructureClick()
{
    TFViewParts *v = single(gViewParts);
    // Address and name have to be in place before Start(), and the dialog may still hold those of
    // an earlier parameter.
    v->LogTMA = ETMA->text();
    v->NameTMA = ENameTMA->text();
    placeAt(v, ViewStructure, true);
    v->Start();
    ExecModal(v);
}

QString TTMAProp::FormulaHintAt(const QPoint &P)
{
    // cursorForPosition gives the nearest position even for a point away from the text. That is
    // why the test for lying outside follows; it passes -1 instead of a position.
    const QTextCursor c = E_Formula->cursorForPosition(P);
    const QRect r = E_Formula->cursorRect(c);
    // Beyond the end of a line or below the last one: the fixed text.
    const bool outside = P.x() > r.right() + r.width() + E_Formula->fontMetrics().averageCharWidth() ||
                         P.y() > r.bottom();
    int pos = c.position();
    const QString text = E_Formula->toPlainText();
    // The character under the point is the one after the cursor when the
    // point lies on its right half.
    if (pos > 0 && (pos >= text.size() || P.x() < r.left()))
        --pos;
    // The pointer moves over a word many times: each address is looked up
    // once, quietly (a hint never raises an error box).
    return FormulaHintFor(text, outside ? -1 : pos, [this](const QString &tma) {
        // Whatever the lookup returns is kept, an empty name included, so that an unknown address
        // does not query the database on each mouse move.
        const auto known = FHintNames.constFind(tma);
        if (known != FHintNames.cend())
            return *known;
        return *FHintNames.insert(tma, GetTMAFullName(tma, false));
    });
}

bool TTMAProp::eventFilter(QObject *o, QEvent *e)
{
    // The mouse events of a text edit go to its viewport, so that is the object to compare with.
    // E_Formula is tested first, because events may arrive before the formula page is built.
    if (E_Formula && o == E_Formula->viewport() && e->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
        const QString hint = FormulaHintAt(p);
        // The tip is replaced just when its text changes. Hiding the old one lets the new text
        // appear for the next word, while moving within one word does not make it flicker.
        if (hint.compare(E_Formula->toolTip(), Qt::CaseInsensitive) != 0) {
            QToolTip::hideText();
            E_Formula->setToolTip(hint);
        }
    }
    return QWidget::eventFilter(o, e);
}

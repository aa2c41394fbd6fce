/*
 * Lets the user pick a telemetry parameter from a tree of divisions, control points and signal
 * kinds, which fills from the database as nodes open. A node keeps its kind and key; these, with
 * those of its parents, choose the query for its children and for the list at the right. Selecting
 * a parameter node shows its property pages in place of the list. SetVisKnd sets the kind filter
 * and may open the tree at an address, and SelectSign turns the choice into the result fields.
 * Tree and column widths are kept in an ini file between uses.
 */
#include "telemetry/Tma_sel.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/IniFile.h"
#include "telemetry/PassportPage.h"
#include "telemetry/PropTma.h"
#include "telemetry/TmaQueries.h"
#include "telemetry/TmaTreeIcons.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The roles are stored in column 0 of tree and list items alike, so SelectSign can read either.
constexpr int KindRole = Qt::UserRole;
constexpr int AdrRole = Qt::UserRole + 1;
constexpr int UpdatedRole = Qt::UserRole + 2;
constexpr int ImageRole = Qt::UserRole + 3;

const QString kSection = QStringLiteral("SelectTMAForm");
// A tag without TAG_KIND rows: the first SetVisKnd of an unfiltered choice
// keeps the tree built at creation.
const QString kNoKindsTag = QStringLiteral("-2147483647");
constexpr int kTreeWidth = 250;
const int kColumnWidths[] = {250, 72};

// Widths from Temp.tmp: anything outside a sane range keeps the default.
int savedWidth(const TIniFile &ini, const QString &key, int def)
{
    const int w = ini.ReadString(kSection, key, QString()).trimmed().toInt();
    return w > 0 && w <= 4000 ? w : def;
}

// Rows of a statement become nodes (NAME, ADR).
template <class Add> void readRows(TOracleQuery &q, Add add)
{
    // The cast is unchecked: q must be a TTuvakQuery, though the statement builders take it by its
    // base class.
    auto *t = static_cast<TTuvakQuery *>(&q);
    // A query that fails to open yields no rows, so the callers see it as an empty level.
    if (!t->TuvakOpen())
        return;
    for (; !q.Eof(); q.Next())
        add(q.Field(QStringLiteral("NAME")).AsString(), q.Field(1).AsString());
}

} // namespace

// One form is shared by the callers and made on first use. QPointer turns null if the form is
// deleted, so the next call makes a new one. It does not own the form, hence the deletion at quit,
// where the destructor also saves the widths.
TSelectTMAForm *SelectTMAForm()
{
    static QPointer<TSelectTMAForm> form;
    if (!form) {
        form = new TSelectTMAForm(nullptr);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
    }
    return form;
}

// Works on a form of its own, so the state of the shared one is not disturbed. TMA and Name are
// written only when true is returned.
bool PickParameterInOwnWindow(const QString &Tag, const QString &Start, QString &TMA, QString &Name)
{
    TSelectTMAForm form(QApplication::activeWindow());
    form.SetVisKnd(Tag, Start);
    if (ExecModal(&form) != mrOk || form.SelectedTMA.isEmpty())
        return false;
    TMA = form.SelectedTMA;
    Name = form.NameSelectedTMA;
    return true;
}

// The order of the steps matters: widgets, signals, stored sizes, property pages, and the first
// tree last, because RebuildTree uses the pages.
TSelectTMAForm::TSelectTMAForm(QWidget *owner) : TMForm(owner)
{
    setObjectName(QStringLiteral("SelectTMAForm"));
    // Opened for the first time, it comes up in the middle of the screen.
    setProperty("Position", QStringLiteral("poScreenCenter"));
    setWindowTitle(QStringLiteral("Выбор параметра"));
    setProperty("HelpContext", SelectTMAHelpContext);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    resize(900, 560);
    auto *root = new QVBoxLayout(this);

    auto *panel1 = new QWidget;
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setProperty("Align", QStringLiteral("alTop"));
    auto *p1 = new QHBoxLayout(panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    RadioButton0 = new QRadioButton(QStringLiteral("По предприятиям"));
    RadioButton0->setObjectName(QStringLiteral("RadioButton0"));
    // Checked before the signals are connected; otherwise this would call RebuildTree before the
    // tree and pages exist.
    RadioButton0->setChecked(true);
    RadioButton1 = new QRadioButton(QStringLiteral("По параметрам"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    SBUpdate = new QToolButton;
    SBUpdate->setObjectName(QStringLiteral("SBUpdate"));
    SBUpdate->setText(QStringLiteral("↻"));
    SBUpdate->setToolTip(QStringLiteral("Обновить"));
    // The animation of the original is a busy indicator while a list fills.
    Animate1 = new QProgressBar;
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setRange(0, 0);
    Animate1->setMaximumWidth(80);
    Animate1->setTextVisible(false);
    Animate1->hide();
    p1->addWidget(RadioButton0);
    p1->addWidget(RadioButton1);
    p1->addWidget(SBUpdate);
    p1->addStretch();
    p1->addWidget(Animate1);
    root->addWidget(panel1);

    Splitter1 = new QSplitter(Qt::Horizontal);
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    Splitter1->addWidget(TreeView1);
    auto *right = new QWidget;
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    ListView = new QTreeWidget;
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setHeaderLabels({QStringLiteral("Название"), QStringLiteral("Адрес")});
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setFont(QFont(QStringLiteral("Courier New"), 8));
    ListView->header()->setSectionsClickable(true);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    ptma = new QWidget;
    ptma->setObjectName(QStringLiteral("ptma"));
    auto *pl = new QVBoxLayout(ptma);
    pl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(ListView);
    rl->addWidget(ptma);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setCollapsible(0, false);
    root->addWidget(Splitter1, 1);

    auto *panel3 = new QWidget;
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setProperty("Align", QStringLiteral("alBottom"));
    auto *p3 = new QHBoxLayout(panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    chbAll = new QCheckBox(QStringLiteral("Показывать все сигналы"));
    chbAll->setObjectName(QStringLiteral("chbAll"));
    SBParamOk = new QToolButton;
    SBParamOk->setObjectName(QStringLiteral("SBParamOk"));
    SBParamOk->setText(QStringLiteral("Выбрать"));
    SBParamOk->setToolTip(QStringLiteral("Применить"));
    SBParamNot = new QToolButton;
    SBParamNot->setObjectName(QStringLiteral("SBParamNot"));
    SBParamNot->setText(QStringLiteral("Отменить"));
    SBParamNot->setToolTip(QStringLiteral("Отмена"));
    p3->addWidget(chbAll);
    p3->addStretch();
    p3->addWidget(SBParamOk);
    p3->addWidget(SBParamNot);
    root->addWidget(panel3);

    ListPopupMenu = new QMenu(this);
    auto *views = new QActionGroup(this);
    const std::pair<const char *, int> styles[] = {
        {"&Крупные значки", 32}, {"&Мелкие значки", 16}, {"Спис&ок", 16}, {"&Таблица", 16}};
    for (const auto &s : styles) {
        QAction *a = ListPopupMenu->addAction(QString::fromUtf8(s.first));
        a->setCheckable(true);
        a->setActionGroup(views);
        const int size = s.second;
        // The label itself marks the table style, so it has to read the same here as in styles.
        // The other styles hide the header and the address column.
        const bool table = QString::fromUtf8(s.first) == QStringLiteral("&Таблица");
        a->setChecked(table);
        connect(a, &QAction::triggered, this, [this, size, table] {
            ListView->setIconSize(QSize(size, size));
            ListView->setHeaderHidden(!table);
            ListView->setColumnHidden(1, !table);
        });
    }
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { ListPopupMenu->popup(ListView->viewport()->mapToGlobal(p)); });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // A right click selects, and the tree has the form's menu.
        if (QTreeWidgetItem *n = TreeView1->itemAt(p))
            TreeView1->setCurrentItem(n);
        if (FormPopup())
            FormPopup()->popup(TreeView1->viewport()->mapToGlobal(p));
    });

    // Switching modes toggles both buttons; reacting to the one switched on gives a single
    // rebuild.
    connect(RadioButton0, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RebuildTree();
    });
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RebuildTree();
    });
    // Ticking drops the filter at once. Unticking changes nothing until SetVisKnd next brings a
    // tag, because the old one has been cleared.
    connect(chbAll, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !FVisKnd.isEmpty()) {
            FVisKnd.clear();
            RebuildTree();
        }
    });
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *n) { expandNodeOnDemand(n); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { ShowNodeContents(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        ListView->setProperty("FocusedLast", false);
        SelectSign();
    });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        ListView->setProperty("FocusedLast", true);
        SelectSign();
    });
    connect(ListView->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { ListViewColumnClick(c); });
    connect(SBParamOk, &QToolButton::clicked, this, [this] { SelectSign(); });
    connect(SBParamNot, &QToolButton::clicked, this, [this] { reject(); });
    TreeView1->installEventFilter(this);
    ListView->installEventFilter(this);

    Select_All = false;
    TU_ = false;
    {
        TTempTmp t(this);
        t.LoadBounds(40);
    }
    int treeWidth = kTreeWidth;
    try {
        TIniFile ini(LocalTempTmpName);
        treeWidth = savedWidth(ini, QStringLiteral("TreeView1Width"), kTreeWidth);
        for (int i = 0; i < 2; ++i)
            ListView->setColumnWidth(
                i, savedWidth(ini, QStringLiteral("DisplayWidth%1").arg(i), kColumnWidths[i]));
    } catch (...) {
        for (int i = 0; i < 2; ++i)
            ListView->setColumnWidth(i, kColumnWidths[i]);
    }
    FTreeWidth = treeWidth;
    keepTreeWidth();

    // The frame is a preview here: no save, no formula tools, no transformer edits.
    // In a narrow window the pages scroll; the tree keeps its width.
    auto *pages = new QScrollArea(ptma);
    pages->setObjectName(QStringLiteral("ptmaScroll"));
    pages->setFrameShape(QFrame::NoFrame);
    pages->setWidgetResizable(true);
    pl->addWidget(pages);
    FTMAProp = new TTMAProp(pages);
    pages->setWidget(FTMAProp);
    // The form is as tall as the pages where the screen has the room
    // (keepOnScreen).
    pages->setMinimumHeight(FTMAProp->minimumSizeHint().height());
    FTMAProp->SetSetStack();
    FTMAProp->BBExit->hide();
    FTMAProp->BBSave->hide();
    FTMAProp->Panel10->hide();
    // The picker cannot show itself from its own preview.
    FTMAProp->TB_SelTMA->setEnabled(false);
    FTMAProp->TB_SelTMA->setProperty("Tag", 65535);
    FTMAProp->Panel6->setEnabled(false);
    FTMAProp->PageControl1->setCurrentWidget(FTMAProp->TSGeneral);
    const std::pair<QWidget *, int> help[] = {{FTMAProp->TSGeneral, 58460},
                                              {FTMAProp->TSProperty, 58480},
                                              {FTMAProp->TSMetrology, 58500},
                                              {FTMAProp->TSBalans, 58520},
                                              {FTMAProp->TSControllCP, 58540}};
    for (const auto &h : help)
        h.first->setProperty("HelpContext", h.second);
    ListView->hide();
    ptma->hide();

    // The first tree is loaded with no filter, and the tag is put in place afterwards. SetVisKnd
    // has to run before nodes are opened, since queries filtered by this tag find no kinds.
    FVisKnd.clear();
    RebuildTree();
    FVisKnd = kNoKindsTag;
    AfterConstruction();
}

// Gives the tree FTreeWidth and the rest to the right side, widening a visible form when the two
// do not fit. With a tree of 250, a handle of 5 and pages needing 600, need is 855; a splitter of
// 700 makes the form grow by 155, as far as the screen allows.
void TSelectTMAForm::keepTreeWidth()
{
    // The property pages want more room than the list: the form grows (on
    // the screen) rather than the tree giving up its width.
    const int rightMin = FTMAProp && ptma->isVisibleTo(this)
                             ? FTMAProp->minimumSizeHint().width()
                             : Splitter1->widget(1)->minimumSizeHint().width();
    const int need = FTreeWidth + Splitter1->handleWidth() + rightMin;
    if (isVisible() && Splitter1->width() < need) {
        const int grow = need - Splitter1->width();
        resize(std::min(width() + grow, std::max(width(), DesktopRect().width())), height());
        // Lays out at once, because the splitter's new width is read just below.
        if (layout())
            layout()->activate();
    }
    // Unshown, the splitter has no width yet: the sizes say how it is to be shared.
    const int total = isVisible() ? Splitter1->width() : need;
    Splitter1->setSizes({FTreeWidth, std::max(1, total - FTreeWidth - Splitter1->handleWidth())});
}

void TSelectTMAForm::keepOnScreen()
{
    // The pages get what the rest of the form and its frame leave of the
    // screen's height, and scroll. The form grows at once, not when its
    // layout next runs, so that it is put back on the screen where it grew
    // past the bottom.
    auto *pages = ptma->findChild<QScrollArea *>(QStringLiteral("ptmaScroll"));
    if (!pages || !layout())
        return;
    // Layouts keep the sizes they last asked for until told otherwise.
    const auto resized = [this, pages] {
        for (QWidget *w = pages; w && w != this; w = w->parentWidget())
            w->updateGeometry();
    };
    // Called before measuring, since a stale size would give a wrong rest, and again after the
    // height is changed.
    resized();
    // rest is the height taken by everything but the pages. On a screen of 1080 with a frame of 38
    // and a rest of 100, room is 942; pages asking for 1200 are cut to that and scroll.
    const int rest = layout()->totalMinimumSize().height() - pages->minimumHeight();
    const QMargins frame = WindowFrameMargins(this);
    const int room = DesktopRect().height() - frame.top() - frame.bottom() - rest;
    if (pages->minimumHeight() > room) {
        pages->setMinimumHeight(std::max(1, room));
        resized();
    }
    layout()->activate();
    if (isVisible())
        FitFormToScreens(this);
}

// Widths are written when the form is deleted, not when it closes.
TSelectTMAForm::~TSelectTMAForm()
{
    TTempTmp::SaveBoundsOnDestroy(this);
    try {
        TIniFile ini(LocalTempTmpName);
        // An unshown tree has no width of its own yet: the loaded one is kept.
        const int treeWidth = FShown ? Splitter1->sizes().value(0, FTreeWidth) : FTreeWidth;
        ini.WriteString(kSection, QStringLiteral("TreeView1Width"), QString::number(treeWidth));
        for (int i = 0; i < 2; ++i)
            ini.WriteString(kSection, QStringLiteral("DisplayWidth%1").arg(i),
                            QString::number(ListView->columnWidth(i)));
    } catch (...) {
        // A state file that cannot be written only loses the widths.
    }
}

// On the first show the splitter has no real sizes, so the loaded width is used; on later ones the
// width the user left is read back. FShown must be set after that test. The form is moved to the
// mouse first and then fitted, since the move can take it past the screen's edge.
void TSelectTMAForm::showEvent(QShowEvent *e)
{
    TMForm::showEvent(e);
    if (FShown)
        FTreeWidth = Splitter1->sizes().value(0, FTreeWidth);
    FShown = true;
    keepTreeWidth();
    MoveFormToMouse(this);
    FitFormToScreens(this);
}

// QDialog's accept and reject both pass through done, so passport edits are dealt with before
// either closes the form.
void TSelectTMAForm::done(int r)
{
    FTMAProp->PassportPage->KeepEdits();
    TMForm::done(r);
}

bool TSelectTMAForm::byParams() const
{
    return RadioButton1->isChecked();
}

// An item without a stored kind reads as 0, which equals tnCP. The placeholder is such an item, so
// it has to be gone before its kind is used.
int TSelectTMAForm::NodeKind(const QTreeWidgetItem *Node)
{
    return Node->data(0, KindRole).toInt();
}

QString TSelectTMAForm::NodeAdr(const QTreeWidgetItem *Node)
{
    return Node->data(0, AdrRole).toString();
}

bool TSelectTMAForm::NodeUpdated(const QTreeWidgetItem *Node)
{
    return Node->data(0, UpdatedRole).toBool();
}

// For a parameter the first character of the address gives the picture: "3" is character 51, and
// 51 - 46 = 5. The digits 0 to 9 thus map to 2 to 11; an empty address takes 2.
int TSelectTMAForm::NodeImage(int Kind, const QString &Adr)
{
    switch (Kind) {
    case tnDivision:
        return 28;
    case tnCP:
        return 1;
    case tnKind:
        return 24;
    case tnParam:
        return Adr.isEmpty() ? 2 : Adr.at(0).unicode() - 46;
    }
    return 0;
}

// Also used for list rows, which makes them readable by NodeKind and NodeAdr. The root keeps no
// picture.
void TSelectTMAForm::setRecord(QTreeWidgetItem *Node, int Kind, const QString &Adr, bool Updated)
{
    Node->setData(0, KindRole, Kind);
    Node->setData(0, AdrRole, Adr);
    Node->setData(0, UpdatedRole, Updated);
    if (Kind == tnRoot)
        return;
    const int image = NodeImage(Kind, Adr);
    Node->setData(0, ImageRole, image);
    Node->setIcon(0, TmaTreeIcon(image));
}

// Gives the node its expand arrow before its children are known; expandNodeOnDemand deletes it.
void TSelectTMAForm::addPlaceholder(QTreeWidgetItem *Node)
{
    auto *f = new QTreeWidgetItem(Node, {QStringLiteral("Fiction")});
    f->setData(0, UpdatedRole, false);
}

// Returns the tag's kinds as one text for comparison, such as "3|7|" for kinds 3 and 7. An empty
// or non-integer tag, a tag without rows and a failed query give empty text.
QString TSelectTMAForm::TagKindList(const QString &Tag)
{
    if (Tag.isEmpty())
        return QString();
    int tag = 0;
    if (!TagValue(Tag, tag))
        return QString();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT KIND FROM TAG_KIND WHERE TAG = :TAG ORDER BY KIND"));
    q.SetVariable(QStringLiteral("TAG"), tag);
    if (!q.TuvakOpen())
        return QString();
    QString out;
    for (; !q.Eof(); q.Next())
        out += q.Field(0).AsString() + QLatin1Char('|');
    return out;
}

// Compares the kinds behind the tags rather than the tags, so two tags with the same kinds keep
// the tree and its open nodes. FVisKnd has to change before RebuildTree, which reads it, and the
// tree must be ready before OpenOnTMA walks it. A ticked chbAll overrides S.
void TSelectTMAForm::SetVisKnd(const QString &S, const QString &T)
{
    const QString old = FVisKnd;
    FVisKnd = chbAll->isChecked() ? QString() : S;
    if (TagKindList(FVisKnd) != TagKindList(old))
        RebuildTree();
    if (!T.isEmpty())
        OpenOnTMA(T);
}

void TSelectTMAForm::RebuildTree()
{
    // With signals blocked, clearing, expanding and selecting do not call the handlers halfway.
    // The children and the right side are therefore loaded by hand below.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto *root = new QTreeWidgetItem(
        TreeView1, {byParams() ? QStringLiteral("По сигналам") : QStringLiteral("По предприятиям")});
    setRecord(root, tnRoot, QString(), true);
    loadChildren(root);
    root->setExpanded(true);
    TreeView1->setCurrentItem(root);
    ShowNodeContents();
    FTMAProp->RefreshCB();
}

void TSelectTMAForm::expandNodeOnDemand(QTreeWidgetItem *Node)
{
    if (NodeUpdated(Node))
        return;
    // Marked before loading: a level that is empty or whose query fails is not asked for again
    // until the tree is rebuilt.
    Node->setData(0, UpdatedRole, true);
    qDeleteAll(Node->takeChildren());
    loadChildren(Node);
}

namespace
{
// Collects the keys from the node up to the root by kind, not by depth, so it serves both modes.
// The node's own key is included; levels that are absent stay empty.
TTmaPath pathOf(const QTreeWidgetItem *Node)
{
    TTmaPath p;
    for (const QTreeWidgetItem *n = Node; n; n = n->parent()) {
        const QString adr = TSelectTMAForm::NodeAdr(n);
        switch (TSelectTMAForm::NodeKind(n)) {
        case tnDivision:
            p.Division = adr;
            break;
        case tnCP:
            p.CP = adr;
            break;
        case tnKind:
            p.Kind = adr;
            break;
        }
    }
    return p;
}
} // namespace

void TSelectTMAForm::loadChildren(QTreeWidgetItem *Node)
{
    TTuvakQuery q;
    int childKind = 0;
    if (!TreeChildrenSql(q, byParams(), NodeKind(Node), pathOf(Node), FVisKnd, childKind))
        return;
    QList<QTreeWidgetItem *> children;
    readRows(q, [&](const QString &name, const QString &adr) {
        auto *n = new QTreeWidgetItem({name});
        // A parameter has no level below, so it is marked as loaded and gets no placeholder.
        setRecord(n, childKind, adr, childKind == tnParam);
        if (childKind != tnParam)
            addPlaceholder(n);
        children << n;
    });
    Node->addChildren(children);
}

// KeepEdits has to come first, before SMPropertyClick puts another parameter into the same pages.
// With no current node both views stay hidden.
void TSelectTMAForm::ShowNodeContents()
{
    // Nothing saves the frame here: passport values typed for the parameter
    // being left are written when the user says so.
    FTMAProp->PassportPage->KeepEdits();
    Animate1->show();
    ListView->hide();
    ptma->hide();
    ListView->clear();
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (node) {
        if (NodeKind(node) == tnParam) {
            FTMAProp->SMPropertyClick(NodeAdr(node), 0);
            FTMAProp->ShowPasport();
            // A new parameter is seen from the top, its tab bar first.
            if (auto *pages = ptma->findChild<QScrollArea *>(QStringLiteral("ptmaScroll")))
                pages->verticalScrollBar()->setValue(0);
            // Remembers a width the user dragged before showing the pages moves the splitter.
            if (FShown && isVisible())
                FTreeWidth = Splitter1->sizes().value(0, FTreeWidth);
            // keepTreeWidth measures the pages only when they are shown, so this comes before it;
            // the height follows once the width is settled.
            ptma->show();
            keepTreeWidth();
            keepOnScreen();
        } else {
            fillList(node);
        }
    }
    Animate1->hide();
}

void TSelectTMAForm::fillList(QTreeWidgetItem *Node)
{
    TTuvakQuery q;
    int childKind = 0;
    if (ListSql(q, byParams(), NodeKind(Node), pathOf(Node), FVisKnd, childKind)) {
        QList<QTreeWidgetItem *> items;
        readRows(q, [&](const QString &name, const QString &adr) {
            auto *n = new QTreeWidgetItem({name, adr});
            setRecord(n, childKind, adr, true);
            items << n;
        });
        ListView->addTopLevelItems(items);
    }
    ListView->show();
}

// SortMode holds the column counted from 1, negative for descending; 0 means unsorted. Clicking
// column 0 gives 1, clicking it again -1, and then 1 once more.
void TSelectTMAForm::ListViewColumnClick(int Column)
{
    SortMode = SortMode == Column + 1 ? -(Column + 1) : Column + 1;
    sortList();
}

void TSelectTMAForm::sortList()
{
    if (SortMode == 0)
        return;
    const int column = qAbs(SortMode) - 1;
    const QString caption = ListView->headerItem()->text(column);
    // The caption decides how cells compare. The first letter is left off, so a capital or small
    // one matches alike. The captions set in the constructor match neither test, so names and
    // addresses sort as text, with "10" before "9".
    const bool dates = caption.contains(QStringLiteral("ата"));
    const bool numbers = caption.contains(QStringLiteral("начение"));
    QList<QTreeWidgetItem *> items;
    while (ListView->topLevelItemCount() > 0)
        items << ListView->takeTopLevelItem(0);
    auto less = [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        const QString x = a->text(column), y = b->text(column);
        if (dates) {
            const QDateTime dx = QDateTime::fromString(x, QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                            dy = QDateTime::fromString(y, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
            return dx.isValid() && dy.isValid() && dx < dy;
        }
        if (numbers) {
            bool ox = false, oy = false;
            const double nx = x.toDouble(&ox), ny = y.toDouble(&oy);
            return ox && oy && nx < ny;
        }
        return x < y;
    };
    // Descending order swaps the arguments instead of negating less, which would call equal rows
    // less than each other.
    std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return SortMode > 0 ? less(a, b) : less(b, a);
    });
    ListView->addTopLevelItems(items);
}

// Asks twice to tell an unknown address from one that has no place under the filter, and warns
// accordingly. The tree is left alone in both cases.
void TSelectTMAForm::OpenOnTMA(const QString &T)
{
    auto warn = [&T](const QString &second) {
        MessageDlgAtMouse(QStringLiteral("Адрес \"%1\"").arg(T) + QStringLiteral("\r\n") + second, mtWarning,
                          TMsgDlgButtons{mbOK}, 0);
    };
    TTuvakQuery q;
    AddressExistsSql(q, T);
    if (!q.TuvakOpen())
        return;
    if (q.Eof()) {
        warn(QStringLiteral("Отсутствует в базе данных!"));
        return;
    }
    AddressPlaceSql(q, T, FVisKnd);
    if (!q.TuvakOpen())
        return;
    if (q.Eof()) {
        warn(QStringLiteral("Имеет недопустимый тип!"));
        return;
    }
    const QString tma = q.FieldAsString(QStringLiteral("TMA")),
                  kind = q.FieldAsString(QStringLiteral("KIND")),
                  div = q.FieldAsString(QStringLiteral("DIVISION")),
                  cp = q.FieldAsString(QStringLiteral("CP"));
    // The keys have to follow the nesting of the current mode, since locateNode goes down one
    // level per key.
    locateNode(byParams() ? QStringList{kind, div, cp, tma} : QStringList{div, cp, kind, tma});
}

void TSelectTMAForm::locateNode(const QStringList &Keys)
{
    QTreeWidgetItem *cur = TreeView1->topLevelItem(0);
    if (!cur)
        return;
    for (const QString &key : Keys) {
        // Expanding emits itemExpanded, whose handler loads the real children before the next line
        // looks at them. Signals must therefore not be blocked here.
        cur->setExpanded(true);
        if (cur->childCount() == 0)
            break;
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < cur->childCount() && !found; ++i)
            if (NodeAdr(cur->child(i)) == key)
                found = cur->child(i);
        if (!found) {
            // A key not found ends the walk, and the last child of that level becomes the
            // selection.
            cur = cur->child(cur->childCount() - 1);
            break;
        }
        cur = found;
    }
    TreeView1->setCurrentItem(cur);
    TreeView1->scrollToItem(cur);
}

// Takes the node from whichever view had the focus last; a hidden list does not count. Returning
// early leaves the window open.
void TSelectTMAForm::SelectSign()
{
    SelectedTU.clear();
    QTreeWidgetItem *node = nullptr, *parent = nullptr;
    if (ListView->property("FocusedLast").toBool() && ListView->isVisibleTo(this)) {
        const QList<QTreeWidgetItem *> sel = ListView->selectedItems();
        if (sel.isEmpty())
            return;
        node = sel.first();
    } else {
        node = TreeView1->currentItem();
        if (!node || NodeKind(node) == tnRoot)
            return;
        // Set for tree nodes only; list rows have no parent, so their code gets no prefix.
        parent = node->parent();
    }
    const int kind = NodeKind(node);
    const QString adr = NodeAdr(node);
    Select_All = false;
    if (kind == tnParam) {
        KindSelectedTMA = QStringLiteral("TMA") + adr;
        SelectedTMA = adr;
        // Nothing of an earlier choice may stay beside the new address.
        CP_.clear();
        Kind_.clear();
        ID_OBJECT_.clear();
        Name_TMA_.clear();
        Name_CP_.clear();
        EditNameSelectedTMA.clear();
        // Stays as the name if the lookup below finds nothing; the window then remains open.
        NameSelectedTMA = QStringLiteral("[*************]");
        TTuvakQuery q;
        ChosenSignalSql(q, adr);
        if (!q.TuvakOpen() || q.Eof())
            return;
        auto text = [&q](const char *name) {
            const TField f = q.Field(QString::fromLatin1(name));
            return f.IsNull() ? QString() : f.AsString();
        };
        CP_ = text("CP");
        Kind_ = text("KIND");
        ID_OBJECT_ = text("ID_OBJECT");
        Name_TMA_ = text("NAMETMA");
        Name_CP_ = text("NAMECP");
        NameSelectedTMA = QLatin1Char(' ') + Name_CP_ + QLatin1Char(' ') + Name_TMA_;
        EditNameSelectedTMA = Name_CP_ + QStringLiteral("\r\n") + Name_TMA_;
        // Only a parameter accepts the dialog. For other nodes the code and title are set and the
        // window stays open.
        accept();
        return;
    }
    // Parameters have returned above and the root was refused in the tree, so three prefixes
    // suffice.
    auto code = [](const QTreeWidgetItem *n) {
        const int k = NodeKind(n);
        const QString prefix = k == tnDivision ? QStringLiteral("DIV")
                               : k == tnCP     ? QStringLiteral("OBJ")
                                               : QStringLiteral("KND");
        return prefix + NodeAdr(n);
    };
    auto title = [](const QTreeWidgetItem *n) {
        const int k = NodeKind(n);
        const QString word = k == tnDivision ? QStringLiteral(" Предприятие ")
                             : k == tnCP     ? QStringLiteral(" Объект ")
                                             : QStringLiteral(" Вид Сигнала ");
        return word + QLatin1Char('"') + n->text(0) + QLatin1Char('"');
    };
    KindSelectedTMA = code(node);
    NameSelectedTMA = title(node);
    // A division below a kind and a kind below a control point carry the parent.
    if (parent && ((kind == tnDivision && NodeKind(parent) == tnKind) ||
                   (kind == tnKind && NodeKind(parent) == tnCP))) {
        // The parent's part goes in front: division 12 below kind 3 gives KND3DIV12, kind 3 below
        // control point 45 gives OBJ45KND3.
        KindSelectedTMA = code(parent) + KindSelectedTMA;
        NameSelectedTMA = title(parent) + NameSelectedTMA;
    }
}

// Installed on the tree and the list alone, so moving the focus to a button keeps the last answer
// and SBParamOk acts on the view used before. The event is passed on.
bool TSelectTMAForm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn)
        ListView->setProperty("FocusedLast", o == ListView);
    return QDialog::eventFilter(o, e);
}

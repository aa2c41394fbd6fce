#include "properties/PropEditorSetting.h"

#include "platform/core/FilePresence.h"

#include "foundation/VexDialogs.h"
#include "properties/InspEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>

namespace
{

// Column 1 is edited in a line box.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *e = QStyledItemDelegate::createEditor(parent, option, index);
        e->setObjectName(QStringLiteral("edName"));
        return e;
    }
};

// Column 2 is edited in a combo of the group names.
class GroupDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("cbGroup"));
        c->addItems(GroupNames);
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Text and number in one change: a change of the text alone would
        // give the open combo the cell's old number before it is read.
        auto *c = static_cast<QComboBox *>(editor);
        model->setItemData(index, {{Qt::DisplayRole, c->currentText()},
                                   {Qt::EditRole, c->currentText()},
                                   {Qt::UserRole, c->currentIndex()}});
    }
};

// The form's images: a tick for a visible property, an eye over the column.
// The icon theme's when it has them, else drawn here by Draw on a clear
// 16 x 16 picture in the theme's ink.
QPixmap themedImage(const QString &Name, const std::function<void(QPainter &, const QColor &)> &Draw)
{
    const QIcon themed = QIcon::fromTheme(Name);
    if (!themed.isNull())
        return themed.pixmap(16, 16);
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    Draw(g, QColor(0x2e, 0x34, 0x36));
    return p;
}

QPixmap tickImage()
{
    return themedImage(QStringLiteral("object-select-symbolic"), [](QPainter &g, const QColor &Ink) {
        g.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    });
}

QPixmap eyeImage()
{
    return themedImage(QStringLiteral("view-reveal-symbolic"), [](QPainter &g, const QColor &Ink) {
        g.setPen(QPen(Ink, 1.5));
        QPainterPath lid;
        lid.moveTo(1, 8);
        lid.quadTo(8, 0, 15, 8);
        lid.quadTo(8, 16, 1, 8);
        g.drawPath(lid);
        g.setBrush(Ink);
        g.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    });
}

// Column 3 shows the tick where the cell holds "+", nothing otherwise.
class VisibleDelegate : public QStyledItemDelegate
{
public:
    VisibleDelegate(const QPixmap &Tick, QObject *parent) : QStyledItemDelegate(parent), FTick(Tick) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        o.text.clear();
        const QWidget *w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        if (index.data().toString() == QStringLiteral("+")) {
            const QSize s = FTick.deviceIndependentSize().toSize();
            painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, s, option.rect), FTick);
        }
    }

private:
    QPixmap FTick;
};

// The header of column 3 is the eye image; its text stays the column's name.
class EyeHeader : public QHeaderView
{
public:
    EyeHeader(const QPixmap &Eye, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), FEye(Eye) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (logicalIndex != 3) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QStyleOptionHeader o;
        initStyleOption(&o);
        initStyleOptionForIndex(&o, logicalIndex);
        o.rect = rect;
        o.text.clear();
        o.icon = QIcon();
        painter->save();
        style()->drawControl(QStyle::CE_Header, &o, painter, this);
        painter->restore();
        const QSize s = FEye.deviceIndependentSize().toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, s, rect), FEye);
    }

private:
    QPixmap FEye;
};

// The grid drops an open editor, without storing its value, whenever it
// scrolls: by the wheel, its scroll bars, or a key that brings other rows
// into sight.
class PropGrid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    ~PropGrid() override
    {
        for (QWidget *e : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            disconnect(e, &QObject::destroyed, this, &PropGrid::editorGone);
    }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        const bool editing = QTableWidget::edit(index, trigger, event);
        // While an editor lives, a press on the grid's scroll bars or headers
        // leaves it the focus, whose loss would store its value: a scroll
        // then drops it unstored; a click on a cell still leaves the cell.
        for (QWidget *e : editors()) {
            setFocusPolicy(Qt::TabFocus);
            connect(e, &QObject::destroyed, this, &PropGrid::editorGone, Qt::UniqueConnection);
        }
        return editing;
    }
    void scrollContentsBy(int dx, int dy) override
    {
        if (dx != 0 || dy != 0)
            dropEditor();
        QTableWidget::scrollContentsBy(dx, dy);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // A key the editor leaves to the grid that takes the current cell
        // out of sight scrolls the grid; the cell is left after that, and
        // leaving stores: the editor goes first.
        static const std::map<int, CursorAction> moves{
            {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},        {Qt::Key_Left, MoveLeft},
            {Qt::Key_Right, MoveRight},   {Qt::Key_Home, MoveHome},        {Qt::Key_End, MoveEnd},
            {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown}};
        if (const auto m = moves.find(e->key()); m != moves.end() && !editors().isEmpty()) {
            const QModelIndex to = moveCursor(m->second, e->modifiers());
            if (to.isValid() && !viewport()->rect().contains(visualRect(to)))
                dropEditor();
        }
        QTableWidget::keyPressEvent(e);
    }

private:
    // The inline editors are the viewport's only children.
    QList<QWidget *> editors() const
    {
        QList<QWidget *> r;
        if (state() == EditingState)
            for (QWidget *e : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (e->isVisible())
                    r << e;
        return r;
    }
    void dropEditor()
    {
        for (QWidget *e : editors())
            closeEditor(e, QAbstractItemDelegate::NoHint);
    }
    void editorGone() { setFocusPolicy(FOwnFocus); }
    const Qt::FocusPolicy FOwnFocus = focusPolicy();
};

struct Row {
    QString Name, Caption;
    int Group;
    bool Visible;
};

} // namespace

TfmPropEditorSetting *PropEditorSetting()
{
    static QPointer<TfmPropEditorSetting> w;
    if (!w) {
        w = new TfmPropEditorSetting;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
    }
    return w;
}

TfmPropEditorSetting::TfmPropEditorSetting(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmPropEditorSetting"));
    setWindowTitle(QStringLiteral("Настройка редактора элементов"));
    auto *root = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    tbLoadUserList = bar->addAction(QStringLiteral("Взять сохранённые"));
    tbLoadProgList = bar->addAction(QStringLiteral("Взять из программы"));
    bar->addSeparator();
    tbApply = bar->addAction(QStringLiteral("Сохранить"));
    tbOk = bar->addAction(QStringLiteral("Сохранить и закрыть"));
    tbClose = bar->addAction(QStringLiteral("Закрыть"));
    root->addWidget(bar);
    sgPropList = new PropGrid(0, 4, this);
    sgPropList->setObjectName(QStringLiteral("sgPropList"));
    sgPropList->setHorizontalHeader(new EyeHeader(eyeImage(), sgPropList));
    sgPropList->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Название"),
                                           QStringLiteral("Группа"), QStringLiteral("Видимость")});
    sgPropList->verticalHeader()->setDefaultSectionSize(18);
    sgPropList->verticalHeader()->setSectionsMovable(true);
    sgPropList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgPropList->horizontalHeader()->setStretchLastSection(false);
    sgPropList->setColumnWidth(3, VisibleColumnWidth);
    sgPropList->setItemDelegateForColumn(1, new NameDelegate(sgPropList));
    sgPropList->setItemDelegateForColumn(2, new GroupDelegate(sgPropList));
    sgPropList->setItemDelegateForColumn(3, new VisibleDelegate(tickImage(), sgPropList));
    // The grid's client width is shared out whenever it changes.
    sgPropList->viewport()->installEventFilter(this);
    // A click on the current cell edits it, as a double click does.
    sgPropList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    root->addWidget(sgPropList, 1);
    auto *box = new QGroupBox(QStringLiteral(" Упорядочить список "), this);
    auto *bl = new QHBoxLayout(box);
    rgSortMode = new QButtonGroup(box);
    int id = 0;
    for (const QString &s :
         {QStringLiteral("По названию"), QStringLiteral("По группам"), QStringLiteral("Без сортировки")}) {
        auto *r = new QRadioButton(s, box);
        rgSortMode->addButton(r, id++);
        bl->addWidget(r);
    }
    root->addWidget(box);
    // Every command of the bar in sight: none waits behind its overflow button.
    const QMargins m = root->contentsMargins();
    setMinimumWidth(bar->sizeHint().width() + m.left() + m.right());
    resize(qMax(620, minimumWidth()), 480);

    connect(tbLoadUserList, &QAction::triggered, this, &TfmPropEditorSetting::tbLoadUserListClick);
    connect(tbLoadProgList, &QAction::triggered, this, &TfmPropEditorSetting::tbLoadProgListClick);
    connect(tbApply, &QAction::triggered, this, &TfmPropEditorSetting::tbApplyClick);
    connect(tbOk, &QAction::triggered, this, [this] {
        if (tbApplyClick())
            close();
    });
    connect(tbClose, &QAction::triggered, this, &QWidget::close);
    connect(rgSortMode, &QButtonGroup::idClicked, this, &TfmPropEditorSetting::SortGrid);
    connect(sgPropList, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col != 3)
            return;
        QTableWidgetItem *it = sgPropList->item(row, 3);
        it->setText(it->text() == QStringLiteral("+") ? QStringLiteral("-") : QStringLiteral("+"));
    });
    // The program left for another one once the form's box has gone: the
    // return is not the form coming back from its box.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *Now) {
        if (!Now && FLeftForOwnBox && !FOwnBox)
            backFromBox();
    });
    connect(sgPropList->verticalHeader(), &QHeaderView::sectionMoved, this, [this] {
        // A dragged row gives the unsorted order.
        if (QAbstractButton *b = rgSortMode->button(2))
            b->setChecked(true);
    });
}

bool TfmPropEditorSetting::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == sgPropList->viewport() && e->type() == QEvent::Resize)
        shareColumns();
    // Between the box and the form's return: the user at work in another
    // window has left the form.
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) && FLeftForOwnBox &&
        !FOwnBox && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() != this)
        backFromBox();
    return QWidget::eventFilter(watched, e);
}

void TfmPropEditorSetting::backFromBox()
{
    FLeftForOwnBox = false;
    qApp->removeEventFilter(this);
}

void TfmPropEditorSetting::shareColumns()
{
    const int third = (sgPropList->viewport()->width() - sgPropList->columnWidth(3) - 4) / 3;
    if (third <= 0)
        return;
    for (int c = 0; c < 3; ++c)
        sgPropList->setColumnWidth(c, third);
}

bool TfmPropEditorSetting::event(QEvent *e)
{
    // Every activation reads the file again: unsaved edits are dropped; not
    // the return from the form's own box, which would drop what it refused.
    // A box the read itself raises comes back into a form still being filled.
    // Only the form's first activation after the box is that return: work
    // in another window or another program meanwhile makes it a return from
    // there (eventFilter, the constructor).
    if (e->type() == QEvent::WindowDeactivate)
        FLeftForOwnBox = FOwnBox;
    if (e->type() == QEvent::WindowActivate) {
        if (!FFilling && !FLeftForOwnBox) {
            FFilling = true;
            LoadPropCaptions();
            FillGrid();
        }
        backFromBox();
    }
    return QWidget::event(e);
}

void TfmPropEditorSetting::tellError(const QString &Text)
{
    FOwnBox = true;
    MessageDlgAtMouse(Text, mtError, TMsgDlgButtons{mbOK}, 0);
    FOwnBox = false;
    // The box gives the form back, wherever the window manager would put
    // the focus; until then the user's work elsewhere is watched for.
    if (FLeftForOwnBox && isVisible()) {
        qApp->installEventFilter(this);
        activateWindow();
    }
}

void TfmPropEditorSetting::setRow(int r, const QString &Name, const QString &Caption, int Group, bool Visible)
{
    auto *name = new QTableWidgetItem(Name);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    sgPropList->setItem(r, 0, name);
    sgPropList->setItem(r, 1, new QTableWidgetItem(Caption));
    auto *group = new QTableWidgetItem(GroupNames.value(Group, QString::number(Group)));
    group->setData(Qt::UserRole, Group);
    group->setTextAlignment(Qt::AlignCenter);
    sgPropList->setItem(r, 2, group);
    auto *vis = new QTableWidgetItem(Visible ? QStringLiteral("+") : QStringLiteral("-"));
    vis->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    vis->setTextAlignment(Qt::AlignCenter);
    sgPropList->setItem(r, 3, vis);
}

void TfmPropEditorSetting::FillGrid()
{
    FFilling = true;
    // The rows in their visual order again.
    QHeaderView *vh = sgPropList->verticalHeader();
    for (int i = 0; i < vh->count(); ++i)
        vh->moveSection(vh->visualIndex(i), i);
    sgPropList->setRowCount(int(PropCaptions.size()));
    for (int i = 0; i < int(PropCaptions.size()); ++i) {
        const TPropCompName &p = PropCaptions[std::size_t(i)];
        setRow(i, p.NameProp, p.Name, p.Group, p.Visible);
    }
    // Kept until the form fills from a whole read, even where another
    // reader has read the file whole meanwhile.
    FReadRefusal = PropCatalogueWriteRefusal();
    // A file that cannot be looked at may be there: its read says why.
    tbLoadUserList->setEnabled(mayBeAFile(PropCatalogueFileName));
    if (rgSortMode->checkedId() < 0)
        rgSortMode->button(2)->setChecked(true);
    else if (rgSortMode->checkedId() != 2)
        SortGrid(rgSortMode->checkedId());
    FFilling = false;
}

void TfmPropEditorSetting::tbLoadUserListClick()
{
    LoadPropCaptions();
    FillGrid();
}

void TfmPropEditorSetting::tbLoadProgListClick()
{
    LoadBuiltinCatalogue();
    FillGrid();
}

void TfmPropEditorSetting::SortGrid(int Mode)
{
    if (Mode == 2) {
        FillGrid();
        return;
    }
    std::vector<Row> rows;
    for (int v = 0; v < sgPropList->rowCount(); ++v) {
        const int r = sgPropList->verticalHeader()->logicalIndex(v);
        rows.push_back({sgPropList->item(r, 0)->text(), sgPropList->item(r, 1)->text(),
                        sgPropList->item(r, 2)->data(Qt::UserRole).toInt(),
                        sgPropList->item(r, 3)->text() == QStringLiteral("+")});
    }
    const auto key = [Mode](const Row &r) {
        return Mode == 1 ? QStringLiteral("[%1]").arg(r.Group, 2, 10, QLatin1Char('0')) + r.Caption
                         : r.Caption;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        return QString::compare(key(a), key(b), Qt::CaseInsensitive) < 0;
    });
    const bool filling = FFilling;
    FFilling = true;
    QHeaderView *vh = sgPropList->verticalHeader();
    for (int i = 0; i < vh->count(); ++i)
        vh->moveSection(vh->visualIndex(i), i);
    for (int i = 0; i < int(rows.size()); ++i)
        setRow(i, rows[std::size_t(i)].Name, rows[std::size_t(i)].Caption, rows[std::size_t(i)].Group,
               rows[std::size_t(i)].Visible);
    FFilling = filling;
}

bool TfmPropEditorSetting::tbApplyClick()
{
    std::vector<TPropCompName> props;
    for (int v = 0; v < sgPropList->rowCount(); ++v) {
        const int r = sgPropList->verticalHeader()->logicalIndex(v);
        TPropCompName p;
        p.NameProp = sgPropList->item(r, 0)->text();
        p.Name = sgPropList->item(r, 1)->text();
        p.Group = sgPropList->item(r, 2)->data(Qt::UserRole).toInt();
        p.Visible = sgPropList->item(r, 3)->text() == QStringLiteral("+");
        props.push_back(p);
    }
    if (const QString twice = DuplicateCaption(props); !twice.isEmpty()) {
        tellError(QStringLiteral("Название \"") + twice +
                  QStringLiteral("\" уже дано другому свойству. Названия свойств не должны повторяться."));
        return false;
    }
    if (QString why = FReadRefusal; !why.isEmpty() || !SavePropCaptions(props, &why)) {
        tellError(QStringLiteral("Не удалось записать файл ") + PropCatalogueFileName +
                  (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
        return false;
    }
    tbLoadUserList->setEnabled(true);
    return true;
}

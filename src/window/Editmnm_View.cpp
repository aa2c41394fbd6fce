// View commands of the editor window: status bar, tool bar, rulers, grid,
// zoom and its box, autosave, the group-move switch and the change of the
// working folder.

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "window/Editmnm.h"
#include "window/EditmnmIcons.h"
#include "window/RulerPanel.h"
#include "window/Startup.h"
#include "window/WaitCursor.h"
#include "foundation/ErrorOra.h"
#include "gis/GISDialogs.h"
#include "foundation/VexDialogs.h"
#include "platform/core/IniFile.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace
{

const QString kCRLF = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");

// The zoom the canvas takes, in per cent.
constexpr int kMinZoom = 5;
constexpr int kMaxZoom = 800;

// The words of the zoom list that fit the scheme into the window.
bool isZoomWord(const QString &Text)
{
    return Text == QStringLiteral("По ширине") || Text == QStringLiteral("По высоте") ||
           Text == QStringLiteral("Целиком");
}

// The zoom box: Enter completes the per cent sign; in map mode it only offers
// its list.
class TScaleKeys : public QObject
{
public:
    TScaleKeys(TEditMnemo *w) : QObject(w), W(w) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        return W->cbScaleKeyPress(static_cast<QKeyEvent *>(e)->key());
    }
    TEditMnemo *W;
};

// A scheme drawn over a map is sized by the map scale, never by a zoom
// percent (the map's frame and its bound elements assume 100 %).
bool mapScaleMode(const TMSB *Box)
{
    return Box && Box->UseGISMap();
}

} // namespace

void FillScaleItems(QComboBox *Box, bool MapMode)
{
    const int tag = MapMode ? 1 : 0;
    if (Box->property("Tag").toInt() == tag)
        return;
    Box->setProperty("Tag", tag);
    Box->clear();
    if (MapMode) {
        for (int m : GISMapScaleMeters())
            Box->addItem(GISMapScaleCaption(m), m * 100);
        return;
    }
    for (const char *s : {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"})
        Box->addItem(QLatin1String(s));
    for (const QString &s :
         {QStringLiteral("По ширине"), QStringLiteral("По высоте"), QStringLiteral("Целиком")})
        Box->addItem(s);
}

void TEditMnemo::buildViewCommands()
{
    // The zoom box: typed numbers and the form's own list until the first refill.
    cbScale->setEditable(true);
    cbScale->setInsertPolicy(QComboBox::NoInsert);
    cbScale->setMinimumContentsLength(6);
    cbScale->setProperty("Tag", 0);
    // The form's own list, until the first refill.
    for (const char *s : {"500%", "300%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"})
        cbScale->addItem(QLatin1String(s));
    for (const QString &s :
         {QStringLiteral("По ширине"), QStringLiteral("По высоте"), QStringLiteral("Целиком")})
        cbScale->addItem(s);
    cbScale->setCurrentIndex(-1);
    // Typed digits stay as typed: no completion to a list item behind the user's back.
    cbScale->setCompleter(nullptr);
    // Keys reach the box first, which hands them to its line edit directly:
    // both are watched.
    auto *keys = new TScaleKeys(this);
    cbScale->installEventFilter(keys);
    cbScale->lineEdit()->installEventFilter(keys);
    connect(cbScale->lineEdit(), &QLineEdit::textEdited, this, [this] { cbScaleChange(); });
    connect(cbScale, &QComboBox::textActivated, this, [this] { cbScaleChange(); });

    TimerScale = new QTimer(this);
    TimerScale->setObjectName(QStringLiteral("TimerScale"));
    TimerScale->setSingleShot(true);
    TimerScale->setInterval(1);
    connect(TimerScale, &QTimer::timeout, this, &TEditMnemo::TimerScaleTimer);
    AutoSaveTimer = new QTimer(this);
    AutoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
    AutoSaveTimer->setInterval(60000);
    connect(AutoSaveTimer, &QTimer::timeout, this, &TEditMnemo::AutoSaveTimerTimer);

    // Rulers around the canvas holder.
    QWidget *holder = takeCentralWidget();
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    pnHorzRule = new TRulerPanel(this, Qt::Horizontal, central);
    pnVertRule = new TRulerPanel(this, Qt::Vertical, central);
    grid->addWidget(pnHorzRule, 0, 0, 1, 2);
    grid->addWidget(pnVertRule, 1, 0);
    grid->addWidget(holder, 1, 1);
    setCentralWidget(central);
    pnHorzRule->hide();
    pnVertRule->hide();

    for (QAction *a : {miAllRules, miHorzRule, miVertRule})
        connect(a, &QAction::triggered, this, [this, a] {
            a->setChecked(!a->isChecked()); // the command toggles it itself
            miRulesClick(a);
        });
    connect(miTools, &QAction::triggered, this, [this] {
        miTools->setChecked(!miTools->isChecked()); // the command toggles it itself
        miToolsClick(true);
    });
    connect(miStatusBar, &QAction::triggered, this, [this] {
        miStatusBar->setChecked(!miStatusBar->isChecked());
        miStatusBarClick();
    });
    connect(miPaintGrid, &QAction::triggered, this, [this] {
        miPaintGrid->setChecked(!miPaintGrid->isChecked());
        miPaintGridClick();
    });
    connect(tbPaintGrid, &QAction::triggered, this, [this] {
        tbPaintGrid->setChecked(!tbPaintGrid->isChecked());
        miPaintGridClick();
    });
    connect(miScale100, &QAction::triggered, this, &TEditMnemo::miScale100Click);
    connect(miScaleWindow, &QAction::triggered, this, &TEditMnemo::miScaleWindowClick);
    connect(miScaleCustom, &QAction::triggered, this, &TEditMnemo::miScaleCustomClick);
    for (QAction *a : {miAllMove, tbAllMove})
        connect(a, &QAction::triggered, this, [this, a] {
            a->setChecked(!a->isChecked());
            tbAllMoveClick();
        });
    for (QAction *a : {miAutoSave, tbAutoSave})
        connect(a, &QAction::triggered, this, [this, a] {
            a->setChecked(!a->isChecked());
            miAutoSaveClick();
        });
    connect(miAutoSaveInterval, &QAction::triggered, this, &TEditMnemo::miAutoSaveIntervalClick);
    connect(miChangeDir, &QAction::triggered, this, &TEditMnemo::miChangeDirClick);
    connect(miSprav, &QAction::triggered, this, &TEditMnemo::miSpravClick);
    connect(tbFileSave, &QAction::triggered, this, &TEditMnemo::miFSaveNewClick);
    connect(tbName, &QAction::triggered, this, &TEditMnemo::miNameClick);

    // The form's state: tool bar hidden, status bar off, rulers and grid off.
    statusBar()->hide();
    TBarOpenClose->hide();
    SetAutoSaveInterval(1);
}

void TEditMnemo::setupCanvasView(TMSB *Box)
{
    Box->SetShowGrid(miPaintGrid->isChecked());
    auto repaint = [this] {
        pnHorzRule->Ruler()->update();
        pnVertRule->Ruler()->update();
    };
    connect(Box->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(Box->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    const bool map = mapScaleMode(Box);
    FillScaleItems(cbScale, map);
    if (map)
        TimerScale->start(); // the box shows the map scale once the scheme is in
    else
        ApplyScale(100);
    repaint();
}

// ---------------------------------------------------------------- bars

void TEditMnemo::miStatusBarClick()
{
    // The bar is kept and hidden, so those who write into it need no check.
    miStatusBar->setChecked(!miStatusBar->isChecked());
    statusBar()->setVisible(miStatusBar->isChecked());
}

void TEditMnemo::miToolsClick(bool FromMenu)
{
    if (FromMenu)
        miTools->setChecked(!miTools->isChecked());
    TBarOpenClose->setVisible(miTools->isChecked());
}

void TEditMnemo::miRulesClick(QAction *Item)
{
    Item->setChecked(!Item->isChecked());
    if (Item == miAllRules) {
        miHorzRule->setChecked(miAllRules->isChecked());
        miVertRule->setChecked(miAllRules->isChecked());
    } else {
        miAllRules->setChecked(miHorzRule->isChecked() && miVertRule->isChecked());
    }
    pnHorzRule->setVisible(miHorzRule->isChecked());
    pnVertRule->setVisible(miVertRule->isChecked());
    pnHorzRule->SetCorner(miVertRule->isChecked());
}

void TEditMnemo::miPaintGridClick()
{
    const bool on = !miPaintGrid->isChecked();
    miPaintGrid->setChecked(on);
    tbPaintGrid->setChecked(on);
    if (FScrBox)
        FScrBox->SetShowGrid(on);
}

void TEditMnemo::mitbClick(QAction *mi, QAction *tb)
{
    mi->setChecked(!mi->isChecked());
    tb->setCheckable(true);
    tb->setChecked(mi->isChecked());
}

void TEditMnemo::tbAllMoveClick()
{
    mitbClick(miAllMove, tbAllMove);
    applyEditOptions();
    // The alignment tool window takes the same state once it exists.
}

// ---------------------------------------------------------------- zoom

void TEditMnemo::ApplyScale(int Value)
{
    SetScaleValue(Value);
    if (QLineEdit *e = cbScale->lineEdit())
        e->deselect();
    TimerScale->start();
}

void TEditMnemo::SetScaleValue(int Value)
{
    if (!FScrBox)
        return;
    TWaitCursor wait;
    // With a map underlay the value is the map scale; one below 1 cannot be
    // drawn and leaves both scales as they are.
    if (mapScaleMode(FScrBox.get())) {
        if (Value >= 1)
            FScrBox->SetGISMapScale(Value);
        return;
    }
    if (Value >= kMinZoom && Value <= kMaxZoom)
        FScrBox->SetScale(Value);
}

void TEditMnemo::TimerScaleTimer()
{
    TimerScale->stop();
    if (!FScrBox)
        return;
    // The box offers what the scheme is sized by.
    const bool map = mapScaleMode(FScrBox.get());
    FillScaleItems(cbScale, map);
    if (map) {
        const int scale = FScrBox->GISMapScale();
        QString text = scale < 100000 ? QString::asprintf("%gм", scale / 100.0)
                                      : QString::asprintf("%gкм", scale / 100000.0);
        cbScale->setCurrentIndex(cbScale->findData(scale));
        cbScale->setEditText(text.replace(u'.', u','));
    } else {
        cbScale->setEditText(QString::number(FScrBox->Scale()) + QStringLiteral("%"));
    }
    pnHorzRule->Ruler()->update();
    pnVertRule->Ruler()->update();
    RefreshCommands();
}

bool TEditMnemo::cbScaleKeyPress(int Key)
{
    if (cbScale->property("Tag").toInt() == 1)
        return true;
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    QLineEdit *e = cbScale->lineEdit();
    const QString text = e->text();
    if (!text.endsWith(u'%') && !isZoomWord(text))
        e->insert(QStringLiteral("%"));
    // Enter applies what the box holds, a number or a word of the list; a
    // number outside the zoom range is refused and the zoom in force shown again.
    cbScaleChange();
    TimerScale->start();
    return true;
}

void TEditMnemo::cbScaleChange()
{
    if (mapScaleMode(FScrBox.get()) && cbScale->property("Tag").toInt() != 1) {
        // A percent never reaches a map view: the box shows the map scales.
        TimerScale->start();
        return;
    }
    if (cbScale->property("Tag").toInt() == 1) {
        const QVariant v = cbScale->currentData();
        if (v.isValid())
            ApplyScale(v.toInt());
        return;
    }
    QLineEdit *e = cbScale->lineEdit();
    const QString text = e->text();
    if (text.isEmpty())
        return;
    if (text.startsWith(u'%')) {
        e->clear();
        return;
    }
    const int pct = text.indexOf(u'%');
    if (pct >= 0) {
        bool ok = false;
        const int v = text.left(pct).trimmed().toInt(&ok);
        if (!ok) {
            MessageDlgAtMouse(kQuote + text.left(pct) + kQuote + QStringLiteral(" не является целым числом"),
                              mtError, mbOK, 0);
            TimerScale->start();
            return;
        }
        // Out of range: SetScaleValue leaves the zoom and the box is rewritten.
        ApplyScale(v);
        return;
    }
    const int w = FScrBox ? FScrBox->viewport()->width() : 0;
    const int h = FScrBox ? FScrBox->viewport()->height() : 0;
    auto ranges = [this](int &hr, int &vr) {
        hr = FScrBox->HorzScrollBar()->Range();
        vr = FScrBox->VertScrollBar()->Range();
    };
    if (isZoomWord(text)) {
        if (!FScrBox)
            return;
        ApplyScale(100);
        int hr = 0, vr = 0;
        ranges(hr, vr);
        if (text == QStringLiteral("По ширине") && hr > 0)
            ApplyScale(w * 100 / hr);
        else if (text == QStringLiteral("По высоте") && vr > 0)
            ApplyScale(h * 100 / vr);
        else if (text == QStringLiteral("Целиком") && hr > 0 && vr > 0)
            ApplyScale(std::min(w * 100 / hr, h * 100 / vr));
        return;
    }
    if (!text.back().isDigit())
        e->setText(text.left(text.size() - 1));
}

void TEditMnemo::miScale100Click()
{
    if (mapScaleMode(FScrBox.get())) {
        TimerScale->start();
        return;
    }
    ApplyScale(100);
}

void TEditMnemo::miScaleWindowClick()
{
    if (!FScrBox)
        return;
    if (mapScaleMode(FScrBox.get())) {
        TimerScale->start();
        return;
    }
    const int hr = FScrBox->HorzScrollBar()->Range();
    const int vr = FScrBox->VertScrollBar()->Range();
    if (hr > 0 && vr > 0)
        ApplyScale(
            std::min(FScrBox->viewport()->width() * 100 / hr, FScrBox->viewport()->height() * 100 / vr));
}

void TEditMnemo::miScaleCustomClick()
{
    if (!FScrBox)
        return;
    if (mapScaleMode(FScrBox.get())) {
        // The answer is taken as the map scale; the box starts from the zoom.
        QString value = QString::number(FScrBox->Scale());
        if (!InputQuery(QStringLiteral("Масштаб"), QStringLiteral("В процентах"), value))
            return;
        bool ok = false;
        const int v = value.trimmed().toInt(&ok);
        // A map scale of 0 or less cannot be drawn.
        if (!ok || v < 1) {
            MessageDlgAtMouse(QStringLiteral("Масштаб карты должен быть целым числом не меньше 1."), mtError,
                              mbOK, 0);
            return;
        }
        ApplyScale(v);
        return;
    }
    QString value = QString::number(FScrBox->Scale());
    if (!InputQuery(QStringLiteral("Масштаб"), QStringLiteral("В процентах"), value))
        return;
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    // Another number would be dropped without a word by the zoom itself.
    if (!ok || v < kMinZoom || v > kMaxZoom) {
        MessageDlgAtMouse(QStringLiteral("Масштаб должен быть целым числом от %1 до %2 процентов.")
                              .arg(kMinZoom)
                              .arg(kMaxZoom),
                          mtError, mbOK, 0);
        return;
    }
    ApplyScale(v);
}

// ---------------------------------------------------------------- autosave

void TEditMnemo::miAutoSaveClick()
{
    mitbClick(miAutoSave, tbAutoSave);
    if (miAutoSave->isChecked())
        AutoSaveTimer->start();
    else
        AutoSaveTimer->stop();
}

int TEditMnemo::AutoSaveMinutes() const
{
    return AutoSaveTimer->interval() / 60000;
}

void TEditMnemo::SetAutoSaveInterval(int Minutes)
{
    AutoSaveTimer->setInterval(Minutes * 60000);
    const QString hint =
        QStringLiteral("Автосохранение ") + QString::number(Minutes) + QStringLiteral(" мин");
    miAutoSave->setToolTip(hint);
    miAutoSave->setStatusTip(hint);
    tbAutoSave->setToolTip(hint);
}

void TEditMnemo::miAutoSaveIntervalClick()
{
    const int m = InputNumber(QStringLiteral("Редактор мнемосхем"),
                              QStringLiteral("Интервал автосохранения (мин):"), AutoSaveMinutes(), 1, 240, 1);
    if (m >= 1 && m <= 240)
        SetAutoSaveInterval(m);
}

void TEditMnemo::AutoSaveTimerTimer()
{
    if (!FScrBox)
        return;
    AutoSaveTimer->stop();
    const QString name = FCurMenuItem ? FCurMenuItem->objectName() : FScrBox->Name();
    if (MessageDlgAtMouse(QStringLiteral("Внимание ! Файл ") + kQuote + name + kQuote +
                              QStringLiteral(" схемы ") + kQuote + windowTitle() + kQuote +
                              QStringLiteral(" Сохранить в локальном каталоге?"),
                          mtWarning, mbYesNo, 0) == mrYes)
        miFSaveNewClick();
    // The next interval counts from the answer.
    if (miAutoSave->isChecked())
        AutoSaveTimer->start();
}

// ---------------------------------------------------------------- working folder

void TEditMnemo::miChangeDirClick()
{
    const QString dir = getExistingDirectory(this, QStringLiteral("Каталог локальных таблиц"), LocalDir);
    if (dir.isEmpty() || InstanceKeyOf(dir) == InstanceKeyOf(LocalDir))
        return;
    auto lock = std::make_unique<QLockFile>(InstanceLockFileOf(dir));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        ShowErrorDetails(QStringLiteral("Каталог ") + dir +
                             QStringLiteral(" блокирован другим экземпляром Редактора."),
                         QString());
        return;
    }
    if (!CloseWindowMnemo(true))
        return; // the new claim goes with the lock
    CloseInstanceMapping();
    InstanceMapping = std::move(lock);
    InstanceMappingName = InstanceKeyOf(dir);
    LocalDir = QDir::cleanPath(dir);
    LoadLocalMenu(LocalDir, true);
    TIniFile ini(QDir::current().filePath(QStringLiteral("tumo.ini")));
    try {
        ini.WriteString(QStringLiteral("Path"), QStringLiteral("LOCAL"), LocalDir);
        ini.UpdateFile();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Не удалось записать каталог в tumo.ini"),
                         QString::fromUtf8(e.what()));
    }
    RefreshCommands();
}

// The settings file of an editor window: the component text of one
// TSaveComponent carrying the window's placement, bars, grid defaults and
// switches and the program-wide lists, followed by the stored element
// templates. The main window's file is <program>.fie, the others'
// <program>[N].fie.

#include "editor/MScrBx.h"
#include "elements/kinds/Telega.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "elements/model/ProgramLists.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Streaming.h"
#include "window/Editmnm.h"
#include "window/RulerPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolBar>

// The order must match the names registered in registerSaveComponent, since the settings file
// stores the state by name.
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

namespace
{

const QString kCRLF = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");

// The element colour list when no one made it yet.
TColorList *elementColors()
{
    // The static pointer owns the list made here until the program ends, while the global
    // ElementColorList only points to it. A list that already exists is used as it is and not
    // owned here.
    static std::unique_ptr<TColorList> own;
    if (!ElementColorList) {
        own = std::make_unique<TColorList>();
        ElementColorList = own.get();
    }
    return ElementColorList;
}

// Tells whether a trimmed line begins a nested block of component text. The word must be the whole
// line or be followed by a blank or tab: "object A: B" opens a block, "objects = 2" does not. Case
// is ignored. Collection items count too, because they have an "end" of their own.
bool lineOpens(const QByteArray &t)
{
    for (const char *w : {"object", "inherited", "inline", "item"}) {
        const qsizetype n = qstrlen(w);
        if (t.size() >= n && qstrnicmp(t.constData(), w, n) == 0 && (t.size() == n || t.at(n) == ' ' || t.at(n) == '\t'))
            return true;
    }
    return false;
}

bool lineCloses(const QByteArray &t)
{
    const QByteArray l = t.toLower();
    // The form "end>" closes the last item of a collection together with the collection. A
    // property such as "EndColor = 1" does not match, as the word has to be followed by a blank or
    // ">".
    return l == "end" || l.startsWith("end>") || l.startsWith("end ");
}

} // namespace

// Splits the text of a settings file into its top-level object blocks by
// their "object" and "end" lines. A block left open at the end of the file
// is returned as it is; reading it fails and it is kept unread.
QList<QByteArray> SplitObjectBlocks(const QByteArray &Text)
{
    QList<QByteArray> blocks;
    QByteArray current;
    int depth = 0;
    qsizetype pos = 0;
    while (pos < Text.size()) {
        qsizetype eol = Text.indexOf('\n', pos);
        // The line keeps its line break, so a block holds the bytes of the file unchanged. A last
        // line without a break runs to the end of the text.
        eol = eol < 0 ? Text.size() : eol + 1;
        const QByteArray line = Text.mid(pos, eol - pos);
        pos = eol;
        const QByteArray t = line.trimmed();
        // Blank lines between blocks are dropped; inside a block they are kept.
        if (depth == 0 && t.isEmpty())
            continue;
        current += line;
        // Depth follows the nesting: "object A", "object B", "end", "end" gives 1, 2, 1, 0, and
        // the block is complete at 0. A stray "end" at depth 0 does not take it below zero; that
        // line becomes a block by itself.
        if (lineOpens(t))
            ++depth;
        else if (lineCloses(t) && depth > 0)
            --depth;
        if (depth == 0) {
            blocks.append(current);
            current.clear();
        }
    }
    // What is left here is a block whose "end" never came. It is returned too, so its text is not
    // lost.
    if (!current.trimmed().isEmpty())
        blocks.append(current);
    return blocks;
}

// ---------------------------------------------------------------- the carrier

class TSaveComponent : public TComponent
{
    VCL_DECLARE_CLASS(TSaveComponent, TComponent)
public:
    explicit TSaveComponent(TComponent *AOwner) : TComponent(AOwner) {}
    // The carrier of one window's settings.
    static std::unique_ptr<TSaveComponent> CreateSaveComp(TEditMnemo *Window)
    {
        // The carrier has to be made here: the accessors and DefineProperties use FOwnerWnd
        // without a test. It only borrows the window, which must outlive it.
        auto c = std::make_unique<TSaveComponent>(nullptr);
        c->FOwnerWnd = Window;
        return c;
    }

    void DefineProperties(TFiler *Filer) override;
    void ReadState(TReader *Reader) override;

    TEditMnemo *W() const { return FOwnerWnd; }
    // Window number 1 is the main window. Most program-wide values are taken from its file alone,
    // so the other windows' files do not overwrite them.
    bool Main() const { return FOwnerWnd->WindNo() == 1; }

    int GetCurLevel() const { return W()->cbLrs->currentIndex(); }
    void SetCurLevel(int v)
    {
        // An index outside the current layer list is ignored, which covers -1, saved when no layer
        // was selected, and a list that is shorter than before.
        if (v >= 0 && v < W()->cbLrs->count())
            W()->cbLrs->setCurrentIndex(v);
    }
    TWindowState GetWindowState() const
    {
        const Qt::WindowStates s = W()->windowState();
        // Maximized is tested first, so a window that carries both flags is saved as maximized.
        return s & Qt::WindowMaximized ? wsMaximized : s & Qt::WindowMinimized ? wsMinimized : wsNormal;
    }
    void SetWindowState(TWindowState v)
    {
        W()->setWindowState(v == wsMaximized   ? Qt::WindowMaximized
                            : v == wsMinimized ? Qt::WindowMinimized
                                               : Qt::WindowNoState);
    }
    // Place and size from the file are applied only to a window in its normal state; a maximized
    // or minimized one keeps its geometry.
    bool normal() const { return GetWindowState() == wsNormal; }
    int GetL() const { return W()->pos().x(); }
    int GetT() const { return W()->pos().y(); }
    int GetW() const { return W()->width(); }
    int GetH() const { return W()->height(); }
    void SetL(int v)
    {
        if (normal())
            W()->move(std::min(v, DesktopRect().right() + 1 - 60), W()->pos().y());
    }
    void SetT(int v)
    {
        if (normal())
            W()->move(W()->pos().x(), std::min(v, DesktopRect().bottom() + 1 - 60));
    }
    // A size from the file fits the desktop, or the form's own size where
    // the desktop is smaller than that, and is never below a usable one.
    static int fitSize(int v, int desktop, int form)
    {
        constexpr int least = 100;
        // With a desktop of 1920 and a form of 1200, a saved 3000 becomes 1920. With a desktop of
        // 1024 and the same form it becomes 1200. A saved 20 becomes 100.
        return std::max(least, std::min(v, std::max({least, desktop, form})));
    }
    void SetW(int v)
    {
        if (normal())
            W()->resize(fitSize(v, DesktopRect().width(), W()->width()), W()->height());
    }
    void SetH(int v)
    {
        if (normal())
            W()->resize(W()->width(), fitSize(v, DesktopRect().height(), W()->height()));
    }
    bool GetStatusBar() const { return W()->miStatusBar->isChecked(); }
    void SetStatusBar(bool v)
    {
        // The click handler is called only when the saved state differs from the present one, so
        // reading the same value twice changes nothing.
        if (v != W()->miStatusBar->isChecked())
            W()->miStatusBarClick();
    }
    bool GetTools() const { return W()->miTools->isChecked(); }
    void SetTools(bool v)
    {
        // The check is set first and the handler is then called in any case, so the tool bars are
        // brought in line even if the check did not change.
        W()->miTools->setChecked(v);
        W()->miToolsClick(false);
    }
    bool GetConnect() const { return W()->ConnectChecked(); }
    void SetConnect(bool v)
    {
        // Only the main window's file decides about the connection. A saved true connects if there
        // is no connection yet; a saved false does not disconnect and only refreshes the hint.
        if (!Main())
            return;
        if (v && !W()->ConnectChecked())
            W()->miConnectClick();
        else if (!v)
            W()->UpdateConnectHint();
    }
    bool GetPaintGrid() const { return W()->miPaintGrid->isChecked(); }
    void SetPaintGrid(bool v)
    {
        // A saved true switches the grid on; a saved false leaves the present state alone.
        if (v && !W()->miPaintGrid->isChecked())
            W()->miPaintGridClick();
    }
    bool GetEditComp() const { return W()->EditComp; }
    void SetEditComp(bool v)
    {
        // The flag and the menu check hold the same state and have to be set together.
        W()->EditComp = v;
        W()->miEditComp->setChecked(v);
    }
    bool GetAllMove() const { return W()->miAllMove->isChecked(); }
    void SetAllMove(bool v)
    {
        if (v != W()->miAllMove->isChecked())
            W()->tbAllMoveClick();
    }
    // "Восстанавливать подсказку" is off after every start.
    bool GetOldHint() const { return false; }
    void SetOldHint(bool) { W()->miOldHint->setChecked(false); }
    int GetGridMain() const { return W()->GridMain_; }
    void SetGridMain(int v) { W()->GridMain_ = v; }
    int GetGridWidth() const { return W()->GridWidth_; }
    void SetGridWidth(int v) { W()->GridWidth_ = v; }
    int GetGridHeight() const { return W()->GridHeight_; }
    void SetGridHeight(int v) { W()->GridHeight_ = v; }
    int GetGridDWidth() const { return W()->GridDWidth_; }
    void SetGridDWidth(int v) { W()->GridDWidth_ = v; }
    int GetGridDHeight() const { return W()->GridDHeight_; }
    void SetGridDHeight(int v) { W()->GridDHeight_ = v; }
    TColor GetGridColorB() const { return W()->GridColorB_; }
    void SetGridColorB(TColor v) { W()->GridColorB_ = v; }
    TColor GetGridColorS() const { return W()->GridColorS_; }
    void SetGridColorS(TColor v) { W()->GridColorS_ = v; }
    TCoordUnit GetCoordUnit() const { return TCoordUnit(W()->CoordUnit()); }
    void SetCoordUnit(TCoordUnit v)
    {
        // The item is checked before the handler gets it, as it would be after a real click.
        QAction *item = v == cuPixels ? W()->miPixelsCoord : W()->miMetricCoord;
        item->setChecked(true);
        W()->miCoordUnitClick(item);
    }
    bool GetTextFormat() const { return W()->miTextFormat->isChecked(); }
    void SetTextFormat(bool v) { W()->miTextFormat->setChecked(v); }
    bool GetWarnNotTopo() const { return W()->miWarnNotTopo->isChecked(); }
    void SetWarnNotTopo(bool v) { W()->miWarnNotTopo->setChecked(v); }
    int GetAutosaveInterval() const { return W()->AutoSaveMinutes(); }
    // Limits the interval to 1 to 240 minutes: a saved 0 becomes 1 and 600 becomes 240, so a file
    // cannot switch autosaving off through this property.
    void SetAutosaveInterval(int v) { W()->SetAutoSaveInterval(std::clamp(v, 1, 240)); }
    bool GetTelegaCross() const { return TelegaCross; }
    void SetTelegaCross(bool v)
    {
        if (Main())
            TelegaCross = v;
    }
    // Index 1 is the horizontal ruler; any other value means the vertical one. SetRule uses the
    // same numbering.
    bool GetRule(int i) const { return (i == 1 ? W()->miHorzRule : W()->miVertRule)->isChecked(); }
    void SetRule(int i, bool v)
    {
        QAction *a = i == 1 ? W()->miHorzRule : W()->miVertRule;
        if (v != a->isChecked())
            W()->miRulesClick(a);
    }

    TEditMnemo *FOwnerWnd = nullptr;
    // Takes the values of F_CompL and F_CompT from files that still have them; both properties
    // share this field and nothing else reads it.
    int FF_Comp = 0;
};

VCL_IMPLEMENT_CLASS(TSaveComponent)

void TSaveComponent::ReadState(TReader *Reader)
{
    // A property this program does not know (a newer program wrote it) is
    // reported and skipped.
    Reader->OnError = [](TReader *, const QString &Message, bool &Handled) {
        ShowMessageAtMouse(Message + kCRLF + QStringLiteral("Рекомендуется обновить программу ") + kQuote +
                           QStringLiteral("Редактор") + kQuote);
        // Marking the error as handled lets the reader go on with the next property; otherwise one
        // unknown name would end the whole read.
        Handled = true;
    };
    // The handler has to be in place before this call, which does the actual reading.
    TComponent::ReadState(Reader);
}

// Adds the lists that do not fit a plain property. The same definitions serve reading and writing,
// so each pair of functions must use the same order of values. The last argument, true, has a list
// written even when it is empty.
void TSaveComponent::DefineProperties(TFiler *Filer)
{
    TComponent::DefineProperties(Filer);
    const bool main = Main();
    Filer->DefineProperty(
        QStringLiteral("Colors"),
        [main](TReader *r) {
            std::vector<std::pair<QString, TColor>> items;
            // The list is read to its end in every window, because the reader has to get past it
            // to reach the next property. Windows other than the main one then drop what they
            // read.
            r->ReadListBegin();
            while (!r->EndOfList()) {
                // The name is read in a statement of its own. Two reads inside one call could run
                // in either order, and the name comes first in the file.
                const QString name = r->ReadString();
                items.emplace_back(name, TColor(r->ReadInteger()));
            }
            r->ReadListEnd();
            if (!main)
                return;
            TColorList *list = elementColors();
            // The saved colours replace the present ones, so an empty saved list empties this one.
            list->Clear();
            for (const auto &[name, color] : items)
                list->AddColor(name, color);
        },
        [](TWriter *w) {
            w->WriteListBegin();
            if (ElementColorList)
                for (int i = 0; i < ElementColorList->Count(); ++i) {
                    w->WriteString(ElementColorList->Strings(i));
                    w->WriteInteger(ElementColorList->GetColor(i));
                }
            w->WriteListEnd();
        },
        true);
    Filer->DefineProperty(
        QStringLiteral("DistrictColors"),
        [main](TReader *r) {
            std::vector<TDistrictColor> items;
            r->ReadListBegin();
            while (!r->EndOfList()) {
                TDistrictColor d;
                d.Name = r->ReadString();
                d.Color = TColor(r->ReadInteger());
                items.push_back(d);
            }
            r->ReadListEnd();
            // Unlike Colors, an empty list in the file is ignored and the program keeps the
            // districts it already has. MapCorrect follows the same rule.
            if (main && !items.empty())
                DistrictColorList = std::move(items);
        },
        [](TWriter *w) {
            w->WriteListBegin();
            for (const TDistrictColor &d : DistrictColorList) {
                w->WriteString(d.Name);
                w->WriteInteger(d.Color);
            }
            w->WriteListEnd();
        },
        true);
    Filer->DefineProperty(
        QStringLiteral("MapCorrect"),
        [main](TReader *r) {
            std::vector<TMapCorrectItem> items;
            r->ReadListBegin();
            while (!r->EndOfList()) {
                TMapCorrectItem m;
                m.FileName = r->ReadString();
                // The three numbers carry no names in the file, so this order must stay the same
                // as in the writer below.
                m.Lat = r->ReadFloat();
                m.Lon = r->ReadFloat();
                m.H = r->ReadFloat();
                items.push_back(m);
            }
            r->ReadListEnd();
            if (main && !items.empty())
                MapCorrectList = std::move(items);
        },
        [](TWriter *w) {
            w->WriteListBegin();
            for (const TMapCorrectItem &m : MapCorrectList) {
                w->WriteString(m.FileName);
                w->WriteFloat(m.Lat);
                w->WriteFloat(m.Lon);
                w->WriteFloat(m.H);
            }
            w->WriteListEnd();
        },
        true);
    // Both message lists have the same layout and share one pair of functions. The pointer is
    // captured by value, so each definition keeps its own list after the loop has moved on.
    for (auto *list : {&ChkMnmErrMsgs, &ChkMnmWarnMsgs})
        Filer->DefineProperty(
            list == &ChkMnmErrMsgs ? QStringLiteral("ChkMnmErrMsg") : QStringLiteral("ChkMnmWarnMsg"),
            [main, list](TReader *r) {
                std::vector<TChkMnmMsg> items;
                r->ReadListBegin();
                while (!r->EndOfList()) {
                    TChkMnmMsg m;
                    m.No = r->ReadInteger();
                    m.Text = r->ReadString();
                    m.Show = r->ReadInteger();
                    items.push_back(m);
                }
                r->ReadListEnd();
                // The list is replaced even when the saved one is empty.
                if (main)
                    *list = std::move(items);
            },
            [list](TWriter *w) {
                w->WriteListBegin();
                for (const TChkMnmMsg &m : *list) {
                    w->WriteInteger(m.No);
                    w->WriteString(m.Text);
                    w->WriteInteger(m.Show);
                }
                w->WriteListEnd();
            },
            true);
}

// Publishes the names under which settings are stored and registers the class. It has to run
// before a window reads or saves its settings. Renaming a property here would make the value in
// existing files unknown to the reader.
void registerSaveComponent()
{
    registerEnum<TWindowState>("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    // The unit type may already be registered elsewhere, so it is registered here only if it is
    // not known yet.
    if (!enumInfo<TCoordUnit>())
        registerEnum<TCoordUnit>("TCoordUnit", {"cuPixels", "cuMetric"});
    using S = TSaveComponent;
    publishProperties<S>([](TPublisher<S> &p) {
        // Never written: they only keep the places of the old fields.
        p.integer("F_CompL", &S::FF_Comp, &S::FF_Comp).notStored();
        p.integer("F_CompT", &S::FF_Comp, &S::FF_Comp).notStored();
        p.integer("CurLevel", &S::GetCurLevel, &S::SetCurLevel);
        // Published ahead of the four bounds, because their setters act only in the normal state.
        // The saved state therefore has to be applied first.
        p.enumeration("WindowState", &S::GetWindowState, &S::SetWindowState);
        p.integer("EditMnemoL", &S::GetL, &S::SetL);
        p.integer("EditMnemoT", &S::GetT, &S::SetT);
        p.integer("EditMnemoW", &S::GetW, &S::SetW);
        p.integer("EditMnemoH", &S::GetH, &S::SetH);
        p.boolean("StatusBar", &S::GetStatusBar, &S::SetStatusBar);
        p.boolean("Tools", &S::GetTools, &S::SetTools);
        p.boolean("Connect", &S::GetConnect, &S::SetConnect);
        p.boolean("PaintGrid", &S::GetPaintGrid, &S::SetPaintGrid);
        p.boolean("EditComp", &S::GetEditComp, &S::SetEditComp);
        p.boolean("AllMove", &S::GetAllMove, &S::SetAllMove);
        p.boolean("OldHint", &S::GetOldHint, &S::SetOldHint);
        p.integer("GridMain", &S::GetGridMain, &S::SetGridMain);
        p.integer("GridWidth", &S::GetGridWidth, &S::SetGridWidth);
        p.integer("GridHeight", &S::GetGridHeight, &S::SetGridHeight);
        p.integer("GridDWidth", &S::GetGridDWidth, &S::SetGridDWidth);
        p.integer("GridDHeight", &S::GetGridDHeight, &S::SetGridDHeight);
        p.color("GridColorB", &S::GetGridColorB, &S::SetGridColorB);
        p.color("GridColorS", &S::GetGridColorS, &S::SetGridColorS);
        p.enumeration("CoordUnit", &S::GetCoordUnit, &S::SetCoordUnit);
        p.boolean("TextFormat", &S::GetTextFormat, &S::SetTextFormat);
        for (int i = 0; i < 4; ++i) {
            // The index is captured by value, so each published property stays tied to its own
            // colour.
            static const char *names[] = {"TopoColor1", "TopoColor2", "TopoColor3", "TopoColor4"};
            // From any window's file.
            p.color(
                names[i], [i](const S *) { return TopoColors[i]; }, [i](S *, TColor v) { TopoColors[i] = v; });
        }
        for (int i = 0; i < TopoErrMsgCount; ++i) {
            // There must be a name for each index below TopoErrMsgCount. These eight names set the
            // upper limit, so raising the count calls for a new name here. The warning names below
            // follow the same rule with four.
            static const char *names[] = {"TopoErrMsg1", "TopoErrMsg2", "TopoErrMsg3", "TopoErrMsg4",
                                          "TopoErrMsg5", "TopoErrMsg6", "TopoErrMsg7", "TopoErrMsg8"};
            p.boolean(
                names[i], [i](const S *) { return TopoErrMsgs[i]; },
                [i](S *c, bool v) {
                    if (c->Main())
                        TopoErrMsgs[i] = v;
                });
        }
        for (int i = 0; i < TopoWarnMsgCount; ++i) {
            static const char *names[] = {"TopoWarnMsg1", "TopoWarnMsg2", "TopoWarnMsg3", "TopoWarnMsg4"};
            p.boolean(
                names[i], [i](const S *) { return TopoWarnMsgs[i]; },
                [i](S *c, bool v) {
                    if (c->Main())
                        TopoWarnMsgs[i] = v;
                });
        }
        p.boolean("WarnNotTopo", &S::GetWarnNotTopo, &S::SetWarnNotTopo);
        p.integer("AutosaveInterval", &S::GetAutosaveInterval, &S::SetAutosaveInterval);
        p.boolean("TelegaCross", &S::GetTelegaCross, &S::SetTelegaCross);
        p.boolean(
            "HorzRuleVisible", [](const S *c) { return c->GetRule(1); }, [](S *c, bool v) { c->SetRule(1, v); });
        p.boolean(
            "VertRuleVisible", [](const S *c) { return c->GetRule(2); }, [](S *c, bool v) { c->SetRule(2, v); });
    });
    RegisterClass(TSaveComponent::StaticClass());
}

// Builds the key of a stored template from class name, separator and kind. A control of class TAbc
// and kind 2 with "." gives "TAbc.2"; a component that is not a TMyControl gets 0 as its kind.
QString ComponentTag(TComponent *Component, const QString &Separator)
{
    QString tag = Component->ClassName() + Separator;
    if (auto *c = dynamic_cast<TMyControl *>(Component))
        tag += QString::number(c->MyKind());
    else
        tag += QLatin1Char('0');
    return tag;
}

// ---------------------------------------------------------------- the window

QString TEditMnemo::SettingsFileName() const
{
    // When FWindNo is zero the number kept in FClosedWindNo is used, so the window still finds its
    // own file. Numbers up to 1 mean the main file; number 3 gives a name ending in "[3].fie".
    const int no = FWindNo ? FWindNo : FClosedWindNo;
    if (no <= 1)
        return DirAndExeName + QStringLiteral(".fie");
    return DirAndExeName + QStringLiteral("[") + QString::number(no) + QStringLiteral("].fie");
}

// Builds the whole text in memory and writes it in one go. The window's own block must come first,
// because RestoreSettings takes the first block for the window and the rest for templates.
bool TEditMnemo::SaveSettings()
{
    const QString path = SettingsFileName();
    QByteArray text;
    try {
        if (!FUnreadSettings.isEmpty()) {
            // The block that could not be read goes back as it came.
            text = FUnreadSettings;
            // Without a line break at the end, the next "object" line would be joined to the last
            // "end" and the blocks could not be told apart on the next read.
            if (!text.endsWith('\n'))
                text += "\r\n";
        } else {
            const auto carrier = TSaveComponent::CreateSaveComp(this);
            TMemoryStream ms;
            ms.WriteComponent(carrier.get());
            text = ObjectBinaryToText(ms.Bytes());
        }
        for (const auto &[key, templ] : StoredMyComp) {
            TMemoryStream one;
            one.WriteComponent(templ.get());
            text += ObjectBinaryToText(one.Bytes());
        }
    } catch (const std::exception &e) {
        // An error while the text is being built ends the save before the file is touched.
        ShowErrorDetails(QStringLiteral("Сбой при сохранении настроек редактора"), QString::fromUtf8(e.what()));
        return false;
    }
    // Templates that could not be read go back as they came.
    for (QByteArray block : FUnreadTemplates) {
        if (!block.endsWith('\n'))
            block += "\r\n";
        text += block;
    }
    // The old file stays as the backup; the new one replaces it whole. A
    // backup that cannot be kept stops the save (it says so itself).
    QString why;
    bool backupRefused = false;
    const auto keepBackup = [&] {
        // The flag records that it was the backup that failed, so the code below does not show a
        // second message for the same failure.
        backupRefused = !MakeBackupFile(path);
        return !backupRefused;
    };
    if (!FSettingsHold.Write(path, text, &why, keepBackup)) {
        if (!backupRefused)
            ShowErrorDetails(QStringLiteral("Сбой при сохранении настроек редактора"), path + kCRLF + why);
        return false;
    }
    return true;
}

void TEditMnemo::applyFirstStartSettings()
{
    // A further window opens 100 pixels right of and below the current one and is cut to what is
    // left of the screen. With a screen 1920 wide, the current window at 300 and a width of 1700,
    // the new width is 1920 - 300 - 100 = 1520. Neither side goes below 100.
    if (FWindNo != 1 && CurEditMnemo && CurEditMnemo != this) {
        const QPoint at = CurEditMnemo->pos() + QPoint(100, 100);
        const QRect screen = DesktopRect();
        const int w = std::min(width(), screen.width() - CurEditMnemo->pos().x() - 100);
        const int h = std::min(height(), screen.height() - CurEditMnemo->pos().y() - 100);
        move(at);
        resize(std::max(w, 100), std::max(h, 100));
    }
    // The first start of another window takes its grid defaults from the main window. The main
    // window keeps its own initial values.
    if (TEditMnemo *main = EditMnemoTable[1]; main && main != this) {
        GridMain_ = main->GridMain_;
        GridWidth_ = main->GridWidth_;
        GridHeight_ = main->GridHeight_;
        GridDWidth_ = main->GridDWidth_;
        GridDHeight_ = main->GridDHeight_;
        GridColorB_ = main->GridColorB_;
        GridColorS_ = main->GridColorS_;
    }
    miTools->setChecked(true);
    miToolsClick(false);
    SetAutoSaveInterval(1);
}

void TEditMnemo::RestoreSettings()
{
    // Text kept from an earlier read is dropped first; otherwise SaveSettings would write it again
    // beside the new content.
    FUnreadTemplates.clear();
    FUnreadSettings.clear();
    const QString path = SettingsFileName();
    QByteArray bytes;
    QString why;
    const TReadOutcome read = FSettingsHold.Read(path, bytes, &why);
    if (read == TReadOutcome::Missing) {
        applyFirstStartSettings();
        return;
    }
    if (read == TReadOutcome::Unreadable) {
        // Nothing of it is known, so it is not written at close either.
        ShowErrorDetails(QStringLiteral("Сбой при восстановлении настроек редактора"), path + kCRLF + why);
        // The settings that would show the tool bars were not read, so they are switched on here
        // and the window stays usable.
        miTools->setChecked(true);
        miToolsClick(false);
        return;
    }
    const QList<QByteArray> blocks = SplitObjectBlocks(bytes);
    try {
        // A file without any block is treated as a failed read and takes the same path as a
        // damaged one.
        if (blocks.isEmpty())
            throw EReadError(QStringLiteral("Invalid stream format"));
        const auto carrier = TSaveComponent::CreateSaveComp(this);
        // Only the first block is read into the carrier, whose setters change the window at once.
        // An error halfway therefore leaves the properties read before it in force.
        TMemoryStream ms(ObjectTextToBinary(blocks.first()));
        TReader reader(&ms, 4096);
        reader.ReadRootComponent(carrier.get());
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Сбой при восстановлении настроек редактора"), QString::fromUtf8(e.what()));
        miTools->setChecked(true);
        miToolsClick(false);
        // Nothing of the file is lost: the block and the templates, none of
        // them read, are kept for the next write.
        if (!blocks.isEmpty() && lineOpens(blocks.first().left(blocks.first().indexOf('\n')).trimmed()))
            FUnreadSettings = blocks.first();
        // The templates are not tried after a failed first block; they are kept as text for
        // SaveSettings. For an empty file mid(1) gives an empty list.
        FUnreadTemplates = blocks.mid(1);
        return;
    }
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        // Each template is read under its own try, so a bad one is reported and kept as text while
        // the others still load.
        try {
            TMemoryStream ms(ObjectTextToBinary(blocks[i]));
            TReader reader(&ms, 4096);
            std::unique_ptr<TComponent> c(reader.ReadRootComponent(nullptr));
            QString key = ComponentTag(c.get(), QStringLiteral("."));
            // Templates keep the order of the file. The lookup in setupMouseEditing returns the
            // first match, so of two templates with the same key the earlier one is used.
            StoredMyComp.emplace_back(std::move(key), std::move(c));
        } catch (const std::exception &e) {
            ShowErrorDetails(QStringLiteral("Сбой при восстановлении настроек элементов"), QString::fromUtf8(e.what()));
            FUnreadTemplates.append(blocks[i]);
        }
    }
}

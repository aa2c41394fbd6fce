#pragma once

// "Служебные символы": the placards of NAME_TRANSP as a palette of check
// buttons (a placard is picked by clicking it; the cancel button stays down
// when nothing was picked), the style of every placard, applied to a banner,
// and whether a placard is allowed for a parameter's signal kind.

#include "platform/core/Colors.h"

#include <QDialog>
#include <QString>

#include <vector>

class QButtonGroup;
class QToolBar;
class QToolButton;
class TOn_Auto;

struct TTranspData {
    int ID_TRANSP_ = 0;
    int PRIORITY_ = 0;
    QString NAME_;
    QString CAPTION_;
    int CAPTION_KOD_ = 0;
    int VIDFIG_ = 0;
    TColor COLOR_ = 0;
    TColor FONTCOLOR_ = 0;
    int FONTCHARSET_ = 0;
    QString FONTNAME_;
    QString FONTSTYLE_;
    double WIDTH_ = 0;
    QString CURRENT_ACTION_;
    double FONTSIZE_ = 0;
    int N_BMP_ = 0;
};

// A banner is never made wider, nor its font larger, than these.
constexpr int MaxBannerWidth = 10000;
constexpr int MaxBannerFontSize = 1000;

class TFMyTransp : public QDialog
{
    Q_OBJECT
public:
    explicit TFMyTransp(QWidget *parent = nullptr);
    ~TFMyTransp() override;

    std::vector<TTranspData> TranspProp;
    int Transpar_Tag = 0;
    QString Transpar_Hint;

    QToolBar *ToolBarTransp;
    QToolButton *BMCansel_;
    QButtonGroup *Group;
    // The fixed placard buttons of the hidden tool bar, by name (BMGround ...).
    QToolBar *ToolBar1;

    bool TransparSelect() const;
    int FindTeg(int MyTag) const;
    TColor Cre_Color(int MyTag) const;
    bool Cre_On_Auto(TOn_Auto *On_Auto1, int MyTag) const;
    static bool Transp_Kind(const QString &Tag_, const QString &TMA_);

    bool LiveDown() const;
    bool TransDown() const;
    bool SLineDown() const;
    bool TelegaDown() const;
    bool LineDown() const;
    bool OffKnfDown() const;
    bool CabelDown() const;

    void BMCansel_Click();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void loadButtons();
    void loadStyles();
    void BM_btnClick(QToolButton *Button);
    bool anyDown(std::initializer_list<const char *> Names) const;
};

// The open palette, or null.
extern TFMyTransp *FMyTransp;

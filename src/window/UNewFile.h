#pragma once

// The scheme parameters dialog: file name, short and full names, menu
// placement, background colour, status and visibility of a scheme.

#include "platform/core/Colors.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;
class TMyScrollBox;
class TFont;

class TFNewFile : public QDialog
{
    Q_OBJECT
public:
    // NewName true: parameters of an existing scheme, the file name fixed.
    TFNewFile(QWidget *AOwner, TMyScrollBox *msb, bool NewName);
    ~TFNewFile() override;
    static std::unique_ptr<TFNewFile> CreateFNewFile(QWidget *AOwner, TMyScrollBox *msb, bool NewName);

    bool OnlyName = false;
    int HelpContext = 51900;

    QLineEdit *MaskEdit1;
    QLineEdit *Edit1;
    QLineEdit *EFullName;
    QLineEdit *menu1;
    QLineEdit *menu2;
    QComboBox *cbStatus;
    QCheckBox *cbF_Show;
    QCheckBox *cbParentColor;
    QPushButton *PColor;
    QLabel *pnModel;
    // The measurement font sample.
    QLabel *lbPictFont;
    QPushButton *pnTextFont;
    QPushButton *pnPictFont;
    QCheckBox *cbStdFontColor;
    QCheckBox *cbStdPictFontColor;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    TColor SampleColor() const { return FSampleColor; }
    const TFont &TextFont() const { return *FTextFont; }
    const TFont &PictFont() const { return *FPictFont; }
    void SetSampleColor(TColor Value);
    // Whether a file name is a valid identifier of at most 8 characters.
    static bool ValidFileName(const QString &Name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void NameChanged();
    void PColorClick();
    void ParentColorClick();
    void OKBtnClick();
    // The font dialog on one of the two sample fonts.
    void FontClick(TFont &Font, QCheckBox *StdColor);
    void StdFontColorClick(TFont &Font, QCheckBox *StdColor);
    void ShowFonts();

    TMyScrollBox *MyScrollBox;
    TColor FSampleColor = clBtnFace;
    std::unique_ptr<TFont> FTextFont;
    std::unique_ptr<TFont> FPictFont;
};

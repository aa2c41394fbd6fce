#pragma once

// Small controls of the address dialogs: a group of radio buttons chosen by
// index, the check of long pasted texts, the digit filters of decimal and
// hexadecimal fields, and reading
// hexadecimal parts of an address text.

#include <QGroupBox>
#include <QObject>
#include <QStringList>
#include <QValidator>

#include <functional>

class QButtonGroup;
class QLineEdit;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;

Q_SIGNALS:
    void Clicked();

private:
    QButtonGroup *FGroup = nullptr;
};

// Text put into a field other than by typing (pasted with the keys or from
// the field's menu, the selection middle-clicked, dropped) that would not fit
// the field's width goes whole to Check instead of being cut; what fits goes
// in as the field takes it. Typing past the width stays ignored by the field.
class TLongPasteCheck : public QObject
{
public:
    using TCheck = std::function<void(const QString &Whole)>;
    TLongPasteCheck(QLineEdit *Edit, TCheck Check);
    // Text put in at the cursor, in place of the selection.
    void Insert(const QString &Text);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLineEdit *FEdit;
    TCheck FCheck;
};

// Digits 0-9 only.
class TDecimalDigits : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// 0-9 and A-F; a-f become upper case.
class THexDigits : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// The value of positions from..from+len-1 (counted from 1) read as
// hexadecimal; 0 when they are missing or not hexadecimal.
int HexPart(const QString &text, int from, int len);
// A value as upper-case hexadecimal of exactly width digits (low bits kept).
QString HexField(qint64 value, int width);

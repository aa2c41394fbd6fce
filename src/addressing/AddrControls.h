#pragma once

// Small controls of the address dialogs: a group of radio buttons chosen by
// index, the digit filters of decimal and hexadecimal fields, and reading
// hexadecimal parts of an address text.

#include <QGroupBox>
#include <QStringList>
#include <QValidator>

class QButtonGroup;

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

#pragma once

// Two small edit controls of the dialogs: an edit for a floating-point number
// with up and down buttons, range and step, and an edit with a "···" button at
// its right end that opens a chooser.

#include <QLineEdit>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

// A pair of up and down arrows.
class TSpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit TSpinButton(QWidget *parent = nullptr);
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }
    // The control that keeps the focus when an arrow is pressed.
    void SetFocusControl(QWidget *control);

Q_SIGNALS:
    void UpClick();
    void DownClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *FUp = nullptr;
    QToolButton *FDown = nullptr;
};

class TMyFloatSpinEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMyFloatSpinEdit(QWidget *parent = nullptr);

    double MinValue() const { return FMinValue; }
    void SetMinValue(double v) { FMinValue = v; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double v) { FMaxValue = v; }
    double Increment() const { return FIncrement; }
    void SetIncrement(double v) { FIncrement = v; }
    double Value() const { return FValue; }
    // Checked against the range, stored and shown.
    void SetValue(double x);
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool v) { FEditorEnabled = v; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool v) { FAutoSelect = v; }
    TSpinButton *Button() const { return FButton; }

    // Reads the number from the text and writes it to Value.
    void RefreshValue();
    // The number of the text (".,:;" read as the decimal separator, which the
    // edit then shows); MinValue when the text is no number.
    double ReadValue();

    virtual bool IsValidChar(QChar key) const;
    virtual void UpClick();
    virtual void DownClick();

protected:
    // A refused key or button; tests count them.
    virtual void Beep();
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool canEdit() const { return FEditorEnabled && !isReadOnly(); }
    double checkValue(double x) const;
    void placeButton();

    double FMinValue = 0;
    double FMaxValue = 0;
    double FIncrement = 1.0;
    double FValue = 0;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
    TSpinButton *FButton = nullptr;
};

class TEllipsisEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEllipsisEdit(QWidget *parent = nullptr);

    QPushButton *Button() const { return FButton; }
    // Fired by a click on the button, with the edit as the sender.
    std::function<void(QObject *sender)> OnEditorClick;

Q_SIGNALS:
    void EditorClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *FButton = nullptr;
};

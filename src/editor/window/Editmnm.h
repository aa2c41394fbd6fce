#pragma once

// The editor window. For now an empty frame: title, menu bar and status bar;
// the canvas, menus and commands come with the editor itself.

#include <QMainWindow>

class TEditMnemo : public QMainWindow
{
    Q_OBJECT
public:
    explicit TEditMnemo(QWidget *parent = nullptr);
    ~TEditMnemo() override;
};

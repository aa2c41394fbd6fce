#pragma once

// "Выбор шаблона отчета. ": picks one document from a folder tree of the
// dispatch database (Excel templates, output forms or program lists) and
// gives its number.

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TMain : public QDialog
{
    Q_OBJECT
public:
    explicit TMain(QWidget *parent = nullptr);
    ~TMain() override;

    // Mode OutForm (0 FORMXLS, 1 F_F_MENU, 2 F_T_MENU; the tree is rebuilt
    // when it changes) and the document NDoc preselected. False when NDoc is
    // no number (nothing shown then).
    bool SetSelectedFile(const QString &NDoc, int OutForm);
    void BuildTree();
    void ListFolder(int Folder);

    QString NmsExcelDoc;
    int ForOutForm = 0;
    QTreeWidget *tvxls, *lv;
    QPushButton *sbReport, *bbClose, *BitBtn1;

private:
    void choiceChanged();
    void itemActivated(QTreeWidgetItem *Item);
    QTreeWidgetItem *nodeOf(int Number) const;
    QTreeWidgetItem *FRoot = nullptr;
    bool FBuilding = false;
};

// The shared picker, made on first use.
TMain *ReportTemplatePicker();

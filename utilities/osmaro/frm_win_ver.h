#pragma once

#include "utilities/framework/util_adv.h"
#include "utilities/osmaro/system_report.h"

#include <QHash>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace zorvex {

// Osmaro: the machine's facts on pages (System, CPU, Excel, Acrobat, Applications, LEAD, Drives);
// Send (with Alt held) shows the report and, when the user agrees, posts it to the maker's server.
class Tfrm_WinVer : public TfrmUtil_Adv {
    Q_OBJECT
public:
    explicit Tfrm_WinVer(QWidget* parent = nullptr, osmaro::TSystemCollector collector = osmaro::TSystemCollector());

    QTabWidget* PageControl1 = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnClose = nullptr;
    QTableWidget* grdDrives = nullptr;
    QPlainTextEdit* memPath = nullptr;

    const osmaro::TSystemFacts& Facts() const { return facts_; }
    void CollectSystemInfo();
    // The value box of a label on the pages ("Total Memory:", ...); null when none.
    QString FieldText(const QString& label) const;

    // The report server: "Osmaro", "Report Server" of Utilities.ini ("https://host[:port]").
    QString ReportServer() const;
    // The Send button; it acts only with Alt held.
    void SendClick(Qt::KeyboardModifiers modifiers);

protected:
    void showEvent(QShowEvent* event) override;
    void StyleChanged() override;

private:
    void buildPages();
    void fillPages();
    // Answers false, after the message, when the server is not one the report may go to.
    bool postReport(const QString& text);

    osmaro::TSystemCollector collector_;
    osmaro::TSystemFacts facts_;
    QHash<QString, QLineEdit*> fields_;
};

} // namespace zorvex

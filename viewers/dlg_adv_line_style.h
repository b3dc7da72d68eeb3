#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_color_lookup.h"
#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_up_down.h"

#include <QStringList>

#include <vector>

class QLabel;

namespace zorvex {

class TSelectColorDlg;

// The picture of the eight arrow start locations around a comment's box.
class TKroArrowLocationBox : public QWidget {
    Q_OBJECT
public:
    explicit TKroArrowLocationBox(QWidget* AParent = nullptr);
    int Location = 0;
    // The point of location ALocation (anything else: location 0) on a client rectangle.
    static QPoint LocationPoint(const QRect& AClient, int ALocation);
    // The location nearest APoint; the lower number on a tie.
    static int NearestLocation(const QRect& AClient, const QPoint& APoint);
    QPoint LastMouseDown { 0, 0 };

Q_SIGNALS:
    void picked(int Location);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

// The pen of an annotation line: style, width and colour; in its arrow form also the comment the
// arrow belongs to and where on the comment's box it starts.
class TdlgAdvLineStyle : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvLineStyle(QWidget* AOwner = nullptr);
    ~TdlgAdvLineStyle() override;

    QLabel* lblLine = nullptr;
    TKroAdvComboBox* cmbLineStyle = nullptr;
    QLabel* lblLineWidth = nullptr;
    TKroAdvSpinEdit* seLineWidth = nullptr;
    QLabel* lblLineColor = nullptr;
    TKroAdvColorLookup* cmbLineColor = nullptr;
    TKroAdvGroupBox* pnlArrow = nullptr;
    TKroAdvOfficeCheckBox* cbAssociate = nullptr;
    QLabel* Label1 = nullptr;
    TKroAdvComboBox* cmbComment = nullptr;
    QLabel* Label2 = nullptr;
    TKroArrowLocationBox* pbComment = nullptr;
    TKroAdvUpDown* udComment = nullptr;

    // 0 solid .. 4 dash-dot-dot; solid when nothing is selected.
    int LineStyle() const;
    void SetLineStyle(int Value);
    int LineWidth() const { return seLineWidth->value(); }
    // 1..8; anything else is ignored.
    void SetLineWidth(int Value);
    TColor LineColor() const { return cmbLineColor->SelectedColor(); }
    void SetLineColor(TColor Value);
    void SetSelectColorDlg(TSelectColorDlg* Value) { cmbLineColor->SetSelectColorDialog(Value); }
    bool ShowArrow() const { return !pnlArrow->isHidden(); }
    void SetShowArrow(bool Value);
    int HelpCtx() const { return HelpContext(); }
    void SetHelpCtx(int Value) { SetHelpContext(Value); }
    // One comment per line, "colour,text" with the colour a decimal number.
    QString CommentLines() const { return commentLines_.join(QStringLiteral("\r\n")); }
    void SetCommentLines(const QString& Value);
    // One comment line: the colour before the first comma (0 when it is no number), the text after.
    static void ParseCommentLine(const QString& ALine, TColor& AColor, QString& AText);
    const std::vector<TColor>& CommentColors() const { return commentColors_; }
    bool AssociatedArrow() const { return cbAssociate->isChecked(); }
    void SetAssociatedArrow(bool Value);
    int AssociatedComment() const;
    void SetAssociatedComment(int Value);
    int AssociatedLocation() const { return udComment->Position(); }
    void SetAssociatedLocation(int Value);

    void cbAssociateClick();
    void cmbCommentCloseUp();
    void UpdateLocationControls();
    // The location up-down's click: the wrap runs on a queued call.
    void udCommentClick();
    void afsDialogChange(TAdvFormStyler* Sender) override;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    Q_INVOKABLE void wrapLocation();
    void layoutMain();
    void layoutArrow();

    QStringList commentLines_;
    std::vector<TColor> commentColors_;
};

} // namespace zorvex

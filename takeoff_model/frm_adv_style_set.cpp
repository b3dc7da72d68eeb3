/*
 * Edits a list of drawing styles as a tree of groups and styles. Initialize parses the text lines
 * of SetList into nodes, and ReloadList turns the nodes back into lines, so edits stay in the tree
 * until ReloadList runs. Selecting a node leads through nodeSelected to copyToControls, which
 * loads the controls. A change in a control goes the other way through edited, which stores it in
 * the selected node, sets changed_ and redraws the example. inhibitChanges_ keeps the loading
 * direction from being taken for user edits, and btnBusy_ marks the time while a new node is being
 * added and selected.
 */
#include "takeoff_model/frm_adv_style_set.h"

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_color_lookup.h"
#include "foundation/kro_strings.h"
#include "platform/core/number_text.h"
#include "takeoff_model/adv_fill_style.h"
#include "takeoff_model/adv_fill_style_lookup.h"
#include "takeoff_model/custom_style_set.h"
#include "takeoff_model/style_example.h"
#include "takeoff_model/style_string_list.h"

#include <QIcon>
#include <QRegularExpressionValidator>

namespace zorvex {

namespace {

// Names that would not read back as written: "=" ends a name, brackets make a group.
const QRegularExpression NameText(QStringLiteral("[^=\\[\\]]*"));
// A comma would end the point text.
const QRegularExpression PointTextText(QStringLiteral("[^,]{0,3}"));

} // namespace

// The position in this list is the value stored in PointStyle and written to the style line:
// "Cross" is 0 and "Custom" is 12. Reordering the names changes the meaning of stored styles, and
// a name inserted before "Custom" also breaks the tests for 12 that show the custom text field.
QStringList TfrmAdvStyleSet::PointStyleNames()
{
    return { "Cross", "X", "Box", "Circle", "Triangle", "Diamond", "Box Cross", "Box X", "Circle Cross", "Circle X",
        "Diamond Cross", "Diamond X", "Custom" };
}

// As with the point styles, the position is the stored value, from 0 for "Solid" to 4 for "Dash
// Dot Dot".
QStringList TfrmAdvStyleSet::LineStyleNames()
{
    return { "Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot" };
}

TfrmAdvStyleSet::TfrmAdvStyleSet(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAdvStyleSet"));
    setMinimumWidth(ScaleToScreen(460));
    tvStyles = new QTreeWidget(this);
    tvStyles->setHeaderHidden(true);
    tvStyles->setColumnCount(1);
    // Covers selection by mouse, by keyboard and from code. Code that blocks the tree's signals
    // has to call nodeSelected itself.
    connect(tvStyles, &QTreeWidget::currentItemChanged, this, [this] { nodeSelected(); });
    btnAddGroup = new TKroAdvGlowButton(QStringLiteral("Add &Group"), this);
    btnAddStyle = new TKroAdvGlowButton(QStringLiteral("Add &Style"), this);
    btnDelete = new TKroAdvGlowButton(QStringLiteral("&Delete"), this);
    btnMoveUp = new TKroAdvGlowButton(QStringLiteral("Move &Up"), this);
    btnMoveDown = new TKroAdvGlowButton(QStringLiteral("&Move Down"), this);
    // Inside a QDialog, an auto-default button could be pressed by Enter while the user is typing
    // a caption.
    for (TKroAdvGlowButton* b : { btnAddGroup, btnAddStyle, btnDelete, btnMoveUp, btnMoveDown })
        b->setAutoDefault(false);
    connect(btnAddGroup, &QPushButton::clicked, this, [this] { AddGroup(); });
    connect(btnAddStyle, &QPushButton::clicked, this, [this] { AddStyle(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteNode(); });
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { MoveDown(); });

    gbCaption = new TKroAdvGroupBox(this);
    gbCaption->SetCaption(QStringLiteral("Caption:"));
    edCaption = new TKroAdvEdit(gbCaption);
    edCaption->setValidator(new QRegularExpressionValidator(NameText, edCaption));
    // textEdited fires for typing but not for setText, so loading a node's name into the field
    // does not come through here.
    connect(edCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
        edited([text](TStyleNode* n) {
            if (n->text(0) == text)
                return false;
            n->setText(0, text);
            return true;
        });
    });

    gbStyle = new TKroAdvGroupBox(this);
    const auto label = [this](const char* text) {
        auto* l = new TKroAdvLabel(QString::fromLatin1(text), gbStyle);
        // Builds the object name that layoutControls looks up: "Point Style:" becomes
        // "lblPointStyle". Changing a label's text therefore means changing the names array there
        // too.
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(text).remove(u' ').remove(u':'));
        return l;
    };
    label("Color:");
    cmbColor = new TKroAdvColorLookup(gbStyle);
    cmbColor->OnChange = [this](TSender) {
        const TColor c = cmbColor->SelectedColor();
        edited([this, c](TStyleNode* n) {
            if (n->LineColor == c)
                return false;
            n->LineColor = c;
            // The fill look-up is given the line colour as well, so it has to follow a colour
            // change at once, as it does when copyToControls loads a node.
            cmbFillStyle->SetFillColor(c);
            return true;
        });
    };
    label("Point Style:");
    cmbPointStyle = new TKroAdvComboBox(gbStyle);
    cmbPointStyle->addItems(PointStyleNames());
    connect(cmbPointStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        edited([this, i](TStyleNode* n) {
            if (n->PointStyle == i)
                return false;
            n->PointStyle = i;
            // copyToControls makes the same choice when a node is loaded; here it follows the
            // user's change while the node stays selected.
            lblCustomText->setVisible(i == 12);
            edCustomText->setVisible(i == 12);
            return true;
        });
    });
    label("Line Style:");
    cmbLineStyle = new TKroAdvComboBox(gbStyle);
    cmbLineStyle->addItems(LineStyleNames());
    connect(cmbLineStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        edited([i](TStyleNode* n) {
            if (n->LineStyle == i)
                return false;
            n->LineStyle = i;
            return true;
        });
    });
    label("Width:");
    seWidth = new TKroAdvSpinEdit(gbStyle);
    seWidth->setRange(1, 8);
    connect(seWidth, &QSpinBox::valueChanged, this, [this](int w) {
        // Ignores width changes that arrive while AddGroup or AddStyle is still selecting its new
        // node.
        if (btnBusy_)
            return;
        edited([w](TStyleNode* n) {
            if (n->LineWidth == w)
                return false;
            n->LineWidth = w;
            return true;
        });
    });
    label("Fill Style:");
    cmbFillStyle = new TKroAdvFillStyleLookup(gbStyle);
    cmbFillStyle->OnButtonClick = [this](TSender) { FillButtonClick(); };
    cmbFillStyle->OnChange = [this](TSender) {
        const int f = cmbFillStyle->SelectedFill();
        edited([f](TStyleNode* n) {
            if (n->FillStyle == f)
                return false;
            n->FillStyle = f;
            return true;
        });
    };
    lblCustomText = label("Custom Text:");
    edCustomText = new TKroAdvEdit(gbStyle);
    edCustomText->setValidator(new QRegularExpressionValidator(PointTextText, edCustomText));
    connect(edCustomText, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Holds the stored text to three characters independently of the validator: "ABCD" would
        // be stored as "ABC".
        const QString cut = text.left(3);
        edited([cut](TStyleNode* n) {
            if (n->PointText == cut)
                return false;
            n->PointText = cut;
            return true;
        });
    });
    // Brings the field into line with the three characters kept in the node. setText does not emit
    // textEdited, so this does not count as another edit.
    connect(edCustomText, &QLineEdit::editingFinished, this,
        [this] { edCustomText->setText(edCustomText->text().left(3)); });
    // Stays hidden and has no handler: copyToControls writes the node's number into it, but
    // nothing carries its text back to the node.
    edIndex = new TKroAdvEdit(gbStyle);
    edIndex->hide();
    pnlExample = new TKroStyleExample(gbStyle);
    // Comes last because layoutControls dereferences the controls created above.
    layoutControls();
}

void TfrmAdvStyleSet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TfrmAdvStyleSet::layoutControls()
{
    const int m = ScaleToScreen(8);
    const int line = ScaleToScreen(24);
    const int button = ScaleToScreen(28);
    // The tree side takes 45 percent of the width but at least the scaled 200. With a scale of 1
    // and a width of 460, left is 207 and the tree is 199 wide.
    const int left = qMax(ScaleToScreen(200), width() * 45 / 100);
    const int treeWidth = left - m;
    const int bottom = height() - m;
    // The two move buttons meet at the middle of the tree. For a tree 199 wide and a margin of 8,
    // each is 66 wide, with Move Up starting at 41 and Move Down at 107.
    btnMoveUp->setGeometry(m + treeWidth / 2 - treeWidth / 3, bottom - button, treeWidth / 3, button);
    btnMoveDown->setGeometry(m + treeWidth / 2, bottom - button, treeWidth / 3, button);
    const int row = bottom - 2 * button - m / 2;
    btnAddGroup->setGeometry(m, row, treeWidth / 3, button);
    btnAddStyle->setGeometry(m + treeWidth / 3, row, treeWidth / 3, button);
    btnDelete->setGeometry(m + 2 * (treeWidth / 3), row, treeWidth / 3, button);
    tvStyles->setGeometry(m, m, treeWidth, row - 2 * m);

    const int right = left + m;
    const int rightWidth = width() - right - m;
    gbCaption->setGeometry(right, m, rightWidth, ScaleToScreen(52));
    const QRect captionInner = gbCaption->contentsRect();
    edCaption->setGeometry(captionInner.left() + m, captionInner.top() + m / 2, captionInner.width() - 2 * m, line);
    gbStyle->setGeometry(right, m + ScaleToScreen(60), rightWidth, height() - ScaleToScreen(68) - m);
    const QRect inner = gbStyle->contentsRect();
    const int labelWidth = ScaleToScreen(80);
    const int fieldLeft = inner.left() + m + labelWidth;
    const int fieldWidth = inner.width() - labelWidth - 2 * m;
    // names and fields run in parallel, one pair for each row from top to bottom, and the loop
    // count of 6 must match both.
    const char* names[] = { "lblColor", "lblPointStyle", "lblLineStyle", "lblWidth", "lblFillStyle", "lblCustomText" };
    QWidget* fields[] = { cmbColor, cmbPointStyle, cmbLineStyle, seWidth, cmbFillStyle, edCustomText };
    int y = inner.top() + m;
    for (int i = 0; i < 6; ++i) {
        if (QWidget* l = gbStyle->findChild<QWidget*>(QString::fromLatin1(names[i])))
            l->setGeometry(inner.left() + m, y, labelWidth, line);
        const int w = fields[i] == seWidth ? ScaleToScreen(49)
            : fields[i] == edCustomText    ? ScaleToScreen(60)
                                           : fieldWidth;
        fields[i]->setGeometry(fieldLeft, y, w, fields[i] == seWidth ? ScaleToScreen(21) : line);
        // The row is counted even when the custom text field is hidden, so the example below does
        // not jump when the point style changes.
        y += line + m / 2;
    }
    pnlExample->setGeometry(
        inner.left() + m, y + m / 2, inner.width() - 2 * m, qMax(ScaleToScreen(40), inner.bottom() - y - m));
}

TSelectColorDlg* TfrmAdvStyleSet::SelectColorDialog() const
{
    return cmbColor->SelectColorDialog();
}

void TfrmAdvStyleSet::SetSelectColorDialog(TSelectColorDlg* value)
{
    cmbColor->SetSelectColorDialog(value);
}

// Returns a node without a parent; the caller must put it in the tree, which then owns it. The
// icon is chosen here, so a later change of Images does not reach existing nodes. With no Images,
// or too few, the node simply has no icon. The fill set here, 3, replaces the 4 that
// TStyleNodeFields starts with.
TStyleNode* TfrmAdvStyleSet::newNode(const QString& text, bool group)
{
    auto* node = new TStyleNode(QStringList { text });
    const int image = group ? 0 : 1;
    if (Images && image < Images->size())
        node->setIcon(0, QIcon(Images->at(image)));
    node->IsGroup = group;
    node->LineStyle = 0;
    node->PointStyle = 0;
    node->LineColor = 0;
    node->LineWidth = 1;
    node->FillStyle = 3;
    return node;
}

void TfrmAdvStyleSet::Initialize()
{
    // Editing is switched back on with each call, so a caller that wants a read-only editor must
    // clear AllowEdit afterwards. Both flags are reset even when the missing list raises the
    // exception.
    AllowEdit = true;
    changed_ = false;
    if (!SetList)
        throw eStyleSetException(QStringLiteral("StringList not assigned"));
    LastIndex = -1;
    // clear() and setCurrentItem would otherwise run nodeSelected on a half-built tree. The block
    // lasts to the end of the method, which is why nodeSelected is called directly there.
    const QSignalBlocker block(tvStyles);
    // Deletes the nodes of the earlier tree, so node pointers kept from before this call are no
    // longer valid.
    tvStyles->clear();
    Root = newNode(QStringLiteral("Style Sets"), true);
    tvStyles->addTopLevelItem(Root);
    Current = nullptr;
    for (int i = 0; i < SetList->Count(); ++i) {
        const QString& line = (*SetList)[i];
        const QString name = StyleLineName(line.contains(u'=') ? line : line + u'=');
        // The two leading spaces alone make a line a style; any other line opens a group that
        // takes the styles after it.
        if (!name.startsWith(QLatin1String("  "))) {
            // Cuts off the brackets: "[Walls]" has 7 characters, so mid(1, 5) leaves "Walls".
            TStyleNode* group = newNode(name.mid(1, name.size() - 2), true);
            QString rest = StyleLineRest(line);
            // A group line without a readable number gets its line position as its number.
            group->StyleIndex = parseIntDef(GetCommaToken(rest), i);
            Root->addChild(group);
            Current = group;
            // Groups and styles draw on one numbering. LastIndex ends as the highest number of
            // both kinds, and new nodes count on from there.
            LastIndex = qMax(LastIndex, group->StyleIndex);
            continue;
        }
        const TStyleLineFields f = TKroCustomStyleSet::ParseStyleLine(line, i);
        // Drops the two-space indent, which ReloadList adds again, and cuts the name to 255
        // characters.
        TStyleNode* style = newNode(name.mid(2).left(255), false);
        style->LineColor = f.LineColor;
        style->PointStyle = f.PointStyle;
        style->LineStyle = f.LineStyle;
        style->LineWidth = f.LineWidth;
        style->FillStyle = f.FillStyle;
        style->StyleIndex = f.StyleIndex;
        style->PointText = f.PointText;
        // A style above every group stays where it is, beside the groups.
        (Current ? Current : Root)->addChild(style);
        LastIndex = qMax(LastIndex, style->StyleIndex);
    }
    tvStyles->expandAll();
    tvStyles->setCurrentItem(Root);
    nodeSelected();
}

// Does nothing before a tree has been built, so the list is not emptied then. changed_ is left as
// it is; Initialize is what clears it.
void TfrmAdvStyleSet::ReloadList()
{
    if (!SetList || !Root)
        return;
    SetList->Clear();
    const auto styleLine = [](const TStyleNode* s) {
        // The field order must match what ParseStyleLine reads. A style just added as number 7
        // gives "  New=255,0,0,1,3,7,4," with an empty point text at the end.
        return QStringLiteral("  %1=%2,%3,%4,%5,%6,%7,4,%8")
            .arg(s->text(0))
            .arg(s->LineColor)
            .arg(s->PointStyle)
            .arg(s->LineStyle)
            .arg(s->LineWidth)
            .arg(s->FillStyle)
            .arg(s->StyleIndex)
            .arg(s->PointText);
    };
    // Two levels are enough, because groups are inserted only directly under Root.
    for (int g = 0; g < Root->childCount(); ++g) {
        const TStyleNode* node = Root->Child(g);
        if (!node->IsGroup) {
            SetList->Add(styleLine(node));
            continue;
        }
        SetList->Add(QStringLiteral("[%1]=%2").arg(node->text(0)).arg(node->StyleIndex));
        for (int s = 0; s < node->childCount(); ++s)
            SetList->Add(styleLine(node->Child(s)));
    }
}

TStyleNode* TfrmAdvStyleSet::SelectedNode() const
{
    // The cast relies on each item in the tree being a TStyleNode, which holds as long as items
    // are made by newNode.
    return static_cast<TStyleNode*>(tvStyles->currentItem());
}

void TfrmAdvStyleSet::SelectNode(TStyleNode* node)
{
    tvStyles->setCurrentItem(node);
}

int TfrmAdvStyleSet::StyleIndex() const
{
    const TStyleNode* node = SelectedNode();
    return node && !node->IsGroup ? node->StyleIndex : -1;
}

void TfrmAdvStyleSet::SetStyleIndex(int value)
{
    if (!Root)
        return;
    // Visits nodes from top to bottom, parents before children. Groups are passed over because
    // they carry numbers too. When neither the style nor a group exists, the selection stays as it
    // was.
    for (QTreeWidgetItemIterator it(tvStyles); *it; ++it) {
        auto* node = static_cast<TStyleNode*>(*it);
        if (!node->IsGroup && node->StyleIndex == value) {
            SelectNode(node);
            return;
        }
    }
    if (TStyleNode* group = firstGroup())
        SelectNode(group);
}

// Searches by position on each call, passing over styles that stand directly under Root. The
// result can change when groups are added, and is null before Initialize or when there is no
// group.
TStyleNode* TfrmAdvStyleSet::firstGroup() const
{
    for (int i = 0; Root && i < Root->childCount(); ++i)
        if (Root->Child(i)->IsGroup)
            return Root->Child(i);
    return nullptr;
}

// Decides renaming, deleting and moving together. Root, the first group and the first style in
// that group are fixed; everything else may change while AllowEdit is set. DeleteNode, MoveUp and
// MoveDown check this themselves, so they also hold to it when called directly rather than by a
// button.
bool TfrmAdvStyleSet::captionEditable(TStyleNode* node) const
{
    if (!AllowEdit || !node || node == Root)
        return false;
    TStyleNode* first = firstGroup();
    if (node == first)
        return false;
    return !(first && node->Parent() == first && first->indexOfChild(node) == 0);
}

void TfrmAdvStyleSet::nodeSelected()
{
    TStyleNode* node = SelectedNode();
    gbCaption->setVisible(node && node != Root);
    const bool style = node && !node->IsGroup;
    gbStyle->setVisible(style);
    const bool editable = captionEditable(node);
    edCaption->setReadOnly(!editable);
    btnDelete->setEnabled(editable);
    btnMoveUp->setEnabled(editable);
    btnMoveDown->setEnabled(editable);
    // isVisibleTo tells whether the caption box would show once this widget does. isVisible would
    // be false until the editor is on screen and would leave both buttons disabled after an early
    // Initialize. The effect is that nothing can be added while Root is selected.
    btnAddGroup->setEnabled(AllowEdit && gbCaption->isVisibleTo(this));
    btnAddStyle->setEnabled(AllowEdit && gbCaption->isVisibleTo(this));
    for (QWidget* w :
        std::initializer_list<QWidget*> { cmbColor, cmbPointStyle, cmbLineStyle, cmbFillStyle, edCustomText })
        w->setEnabled(AllowEdit);
    seWidth->setReadOnly(!AllowEdit);
    edIndex->setReadOnly(!AllowEdit);
    if (node)
        copyToControls(node);
}

void TfrmAdvStyleSet::copyToControls(TStyleNode* node)
{
    // Setting the combo boxes and the spin box emits their change signals, and edited drops those
    // while this flag is set. An early return added before the flag is cleared would leave the
    // editor ignoring all later edits.
    inhibitChanges_ = true;
    edCaption->setText(node->text(0));
    cmbColor->SetSelection(node->LineColor, QString());
    // Only the display is limited: a node with width 12 shows 8 here but keeps 12, and the example
    // gets 12, until the user changes the width.
    seWidth->setValue(qBound(1, node->LineWidth, 8));
    cmbPointStyle->setCurrentIndex(node->PointStyle);
    const bool custom = node->PointStyle == 12;
    lblCustomText->setVisible(custom);
    edCustomText->setVisible(custom);
    edCustomText->setText(node->PointText);
    cmbFillStyle->SetSelection(node->FillStyle);
    cmbFillStyle->SetFillColor(node->LineColor);
    cmbLineStyle->setCurrentIndex(node->LineStyle);
    edIndex->setText(QString::number(node->StyleIndex));
    TKroStyleSample sample;
    sample.LineStyle = node->LineStyle;
    sample.PointStyle = node->PointStyle;
    sample.LineColor = node->LineColor;
    sample.LineWidth = node->LineWidth;
    sample.FillStyle = node->FillStyle;
    sample.PointText = node->PointText;
    pnlExample->SetSample(sample);
    inhibitChanges_ = false;
}

// The single way from a control to the selected node. apply stores the value and returns true, or
// returns false when the node already holds it, so choosing the same value again does not set
// changed_. apply is not called at all when editing is off, controls are being loaded or nothing
// is selected.
void TfrmAdvStyleSet::edited(const std::function<bool(TStyleNode*)>& apply)
{
    TStyleNode* node = SelectedNode();
    if (!AllowEdit || inhibitChanges_ || !node || !apply(node))
        return;
    changed_ = true;
    TKroStyleSample sample;
    sample.LineStyle = node->LineStyle;
    sample.PointStyle = node->PointStyle;
    sample.LineColor = node->LineColor;
    sample.LineWidth = node->LineWidth;
    sample.FillStyle = node->FillStyle;
    sample.PointText = node->PointText;
    pnlExample->SetSample(sample);
}

void TfrmAdvStyleSet::FillButtonClick()
{
    TdlgAdvFillStyle dialog(window());
    dialog.SetINIFile(FillDialogIniFile);
    dialog.SetINISection(QStringLiteral("Fill Style Dialog"));
    dialog.SetTheme(FillDialogTheme);
    dialog.SetAppColor(FillDialogAppColor);
    dialog.SetHelpContext(5830);
    dialog.SetLineColor(cmbColor->SelectedColor());
    dialog.SetFillPattern(cmbFillStyle->SelectedFill());
    // Cancelling, or confirming the pattern already selected, leaves the node and changed_ alone.
    if (dialog.exec() != mrOk || dialog.FillPattern() == cmbFillStyle->SelectedFill())
        return;
    cmbFillStyle->SetSelection(dialog.FillPattern());
    const int f = dialog.FillPattern();
    // Stores the pattern whether or not SetSelection has already run OnChange; if it has, the
    // values match and this call changes nothing.
    edited([f](TStyleNode* n) {
        if (n->FillStyle == f)
            return false;
        n->FillStyle = f;
        return true;
    });
}

void TfrmAdvStyleSet::AddGroup()
{
    TStyleNode* node = SelectedNode();
    if (!AllowEdit || !node || node == Root || btnBusy_)
        return;
    btnBusy_ = true;
    TStyleNode* group = node->IsGroup ? node : node->Parent();
    TStyleNode* created = newNode(QStringLiteral("New"), true);
    created->StyleIndex = ++LastIndex;
    // The new group goes right after the selected group, or after the group holding the selected
    // style: from a style in the group at position 1, it lands at 2. A style directly under Root
    // has no such group, so the new one follows the style itself.
    const int at = group && group != Root ? Root->indexOfChild(group) + 1 : Root->indexOfChild(node) + 1;
    Root->insertChild(at, created);
    changed_ = true;
    SelectNode(created);
    // The new node is already selected and its caption loaded, so typing replaces or extends "New"
    // at once.
    edCaption->setFocus();
    btnBusy_ = false;
}

void TfrmAdvStyleSet::AddStyle()
{
    TStyleNode* node = SelectedNode();
    if (!AllowEdit || !node || node == Root || btnBusy_)
        return;
    btnBusy_ = true;
    TStyleNode* created = newNode(QStringLiteral("New"), false);
    created->LineColor = 255;
    // Counts up without filling gaps: after 7 is added and deleted, the next node gets 8, until
    // Initialize works out the highest number again.
    created->StyleIndex = ++LastIndex;
    // With a group selected, the style is added as its last child; with a style selected, it goes
    // directly below that style under the same parent.
    if (node->IsGroup)
        node->addChild(created);
    else
        node->Parent()->insertChild(node->Parent()->indexOfChild(node) + 1, created);
    changed_ = true;
    SelectNode(created);
    edCaption->setFocus();
    btnBusy_ = false;
}

void TfrmAdvStyleSet::DeleteNode()
{
    TStyleNode* node = SelectedNode();
    if (!captionEditable(node))
        return;
    // Deleting an item takes it out of the tree and deletes its children, so removing a group
    // removes its styles as well.
    delete node;
    changed_ = true;
    nodeSelected();
}

// Swaps the node with the sibling above it; a style does not pass into another group this way.
void TfrmAdvStyleSet::MoveUp()
{
    TStyleNode* node = SelectedNode();
    if (!captionEditable(node) || btnBusy_)
        return;
    TStyleNode* parent = node->Parent();
    const int i = parent->indexOfChild(node);
    if (i <= 0)
        return;
    TStyleNode* previous = parent->Child(i - 1);
    // The fixed entries must keep their places. In the first group, a style at position 2 can move
    // to 1, but one at 1 cannot move to 0, and no group can pass above the first one.
    if (previous == firstGroup() || (parent == firstGroup() && i - 1 == 0))
        return;
    // takeChild makes the tree pick another current item for a moment. Blocking its signals keeps
    // that item from being loaded, and nodeSelected below refreshes the controls once the node is
    // back.
    const QSignalBlocker block(tvStyles);
    // An item loses its expanded state when it leaves the tree, so the state is saved here and
    // restored after insertion.
    const bool expanded = node->isExpanded();
    parent->takeChild(i);
    parent->insertChild(i - 1, node);
    node->setExpanded(expanded);
    changed_ = true;
    tvStyles->setCurrentItem(node);
    nodeSelected();
}

void TfrmAdvStyleSet::MoveDown()
{
    TStyleNode* node = SelectedNode();
    if (!captionEditable(node) || btnBusy_)
        return;
    TStyleNode* parent = node->Parent();
    const int i = parent->indexOfChild(node);
    if (i + 1 >= parent->childCount())
        return;
    const QSignalBlocker block(tvStyles);
    const bool expanded = node->isExpanded();
    parent->takeChild(i);
    // i + 1 counts in the list without the node. With three children and i = 1, two remain after
    // the take, and inserting at 2 puts the node last.
    parent->insertChild(i + 1, node);
    node->setExpanded(expanded);
    changed_ = true;
    tvStyles->setCurrentItem(node);
    nodeSelected();
}

} // namespace zorvex

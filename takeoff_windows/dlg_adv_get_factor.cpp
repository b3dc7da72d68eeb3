/*
 * Answers with one number, the contents of the factor box, which can be typed directly or computed
 * from the other boxes. Data flows one way: the fraction boxes set the inches box, the inches and
 * feet boxes set the factor, and a typed factor changes nothing else. A later edit of the scale or
 * fraction therefore replaces a factor typed before it. SetUnits picks 12 or 100 small units to
 * the large one and restarts the factor from that number.
 */
#include "takeoff_windows/dlg_adv_get_factor.h"

namespace zorvex {

TdlgAdvGetFactor::TdlgAdvGetFactor(QWidget* parent)
    : TdlgAdvBaseNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvGetFactor"));
    setWindowTitle(QStringLiteral("Enter Scale Factor"));
    SetINISection(QStringLiteral("Scale Factor Dialog"));
    PosSaver->DefaultWidth = 404;
    PosSaver->DefaultHeight = 263;

    gbScale = new TKroAdvGroupBox(pnlDlgMain);
    gbScale->setObjectName(QStringLiteral("gbScale"));
    lblScale = new TKroAdvLabel(QStringLiteral("Enter the Scale Information:"), gbScale);
    numInches = new TKroAdvNumberBox(2, gbScale);
    numInches->setObjectName(QStringLiteral("numInches"));
    lblInches = new TKroAdvLabel(QStringLiteral("in"), gbScale);
    lblEquals = new TKroAdvLabel(QStringLiteral("="), gbScale);
    numFeet = new TKroAdvNumberBox(2, gbScale);
    numFeet->setObjectName(QStringLiteral("numFeet"));
    lblFeet = new TKroAdvLabel(QStringLiteral("ft"), gbScale);
    lblFraction = new TKroAdvLabel(QStringLiteral("fraction calculator"), gbScale);
    numNumerator = new TKroAdvNumberBox(2, gbScale);
    numNumerator->setObjectName(QStringLiteral("numNumerator"));
    lblSlash = new TKroAdvLabel(QStringLiteral("/"), gbScale);
    numDenominator = new TKroAdvNumberBox(2, gbScale);
    numDenominator->setObjectName(QStringLiteral("numDenominator"));
    // These values go in before the signals below are connected, so they compute nothing and the
    // factor box keeps its own start of 0 until SetUnits runs.
    for (TKroAdvNumberBox* box : { numInches, numFeet, numNumerator, numDenominator })
        box->SetValue(1);

    gbFactor = new TKroAdvGroupBox(pnlDlgMain);
    gbFactor->setObjectName(QStringLiteral("gbFactor"));
    lblFactor = new TKroAdvLabel(QStringLiteral("Factor:"), gbFactor);
    numFactor = new TKroAdvNumberBox(4, gbFactor);
    numFactor->setObjectName(QStringLiteral("numFactor"));
    numFactor->SetValue(0);
    // The factor typed and Enter pressed is the answer: OK, not Cancel, is the default button.
    numFactor->DefaultHandling = true;
    btnCancel->setDefault(false);
    btnOK->setDefault(true);
    lblFactor->setBuddy(numFactor);

    connect(numInches, &QLineEdit::textChanged, this, [this] { scaleChanged(); });
    connect(numFeet, &QLineEdit::textChanged, this, [this] { scaleChanged(); });
    connect(numNumerator, &QLineEdit::textChanged, this, [this] { fractionChanged(); });
    connect(numDenominator, &QLineEdit::textChanged, this, [this] { fractionChanged(); });

    setTabOrder(numInches, numFeet);
    setTabOrder(numFeet, numNumerator);
    setTabOrder(numNumerator, numDenominator);
    setTabOrder(numDenominator, numFactor);
    setTabOrder(numFactor, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(404), ScaleToScreen(263));
    LayoutPanels();
}

// Only 2 counts as metric; other values get inches and feet. The 100 or 12 fits the starting scale
// of 1 to 1; the scale boxes are not read here.
void TdlgAdvGetFactor::SetUnits(int Value)
{
    units_ = Value;
    const bool metric = Value == 2;
    lblInches->setText(metric ? QStringLiteral("cm") : QStringLiteral("in"));
    lblFeet->setText(metric ? QStringLiteral("m") : QStringLiteral("ft"));
    numFactor->SetValue(metric ? 100 : 12);
}

void TdlgAdvGetFactor::showEvent(QShowEvent* event)
{
    TdlgAdvBaseNP::showEvent(event);
    // With the whole text selected, the first digit typed replaces the starting factor.
    numFactor->setFocus();
    numFactor->selectAll();
}

void TdlgAdvGetFactor::scaleChanged()
{
    const double inches = numInches->Value();
    // Feet become inches and are divided by the paper inches: 1/8 in to 1 ft gives 1 * 12 / 0.125
    // = 96, and 2 cm to 5 m gives 500 / 2 = 250. A zero or unreadable inches box leaves the last
    // factor in place.
    if (inches != 0)
        numFactor->SetValue(numFeet->Value() * (units_ == 2 ? 100 : 12) / inches);
}

void TdlgAdvGetFactor::fractionChanged()
{
    const double denominator = numDenominator->Value();
    if (denominator != 0)
        numInches->SetValue(numNumerator->Value() / denominator);
    // SetValue above reaches scaleChanged through textChanged only if the shown text differs. 1/8
    // and 2/15 both show as 0.13 yet give factors 96 and 90, so the factor is worked out again
    // here from the exact value.
    scaleChanged();
}

void TdlgAdvGetFactor::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBaseNP::afsDialogChange(Sender);
    const TColor border = StyleBorderColor(std::uint8_t(Sender->Style()));
    gbScale->SetBorderColor(border);
    gbFactor->SetBorderColor(border);
    for (TKroAdvNumberBox* box : { numInches, numFeet, numNumerator, numDenominator, numFactor })
        box->SetBorderColor(border);
    gbScale->update();
    gbFactor->update();
}

void TdlgAdvGetFactor::LayoutPanels()
{
    TdlgAdvBaseNP::LayoutPanels();
    // gbFactor is made after gbScale and its children, so this one test covers them for a layout
    // call that comes during construction.
    if (!gbFactor)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    const int top = s(8);
    btnOK->move(main.width() - btnOK->width() - s(8), top);
    btnCancel->move(btnOK->x(), btnOK->y() + btnOK->height() + s(8));
    // The 24 is the left margin of 8 plus a gap of 16 before the buttons; a narrow panel still
    // gets groups 120 wide.
    const int width = std::max(s(120), btnOK->x() - s(24));
    gbScale->setGeometry(s(8), top, width, s(128));
    gbFactor->setGeometry(s(8), top + s(128) + s(8), width, s(52));

    const int h = s(23);
    lblScale->setGeometry(s(12), s(10), width - s(24), s(18));
    const int row1 = s(34);
    numInches->setGeometry(s(12), row1, s(80), h);
    lblInches->setGeometry(s(96), row1, s(24), h);
    lblEquals->setGeometry(s(124), row1, s(16), h);
    numFeet->setGeometry(s(144), row1, s(80), h);
    lblFeet->setGeometry(s(228), row1, s(24), h);
    lblFraction->setGeometry(s(12), s(66), width - s(24), s(18));
    const int row2 = s(90);
    numNumerator->setGeometry(s(12), row2, s(80), h);
    lblSlash->setGeometry(s(100), row2, s(16), h);
    numDenominator->setGeometry(s(120), row2, s(80), h);
    lblFactor->setGeometry(s(12), s(15), s(50), h);
    numFactor->setGeometry(s(66), s(15), s(120), h);
}

} // namespace zorvex

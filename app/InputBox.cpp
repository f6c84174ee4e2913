/*
 * Builds a dialog in its constructor, placing each control below the one before. Distances are
 * quarters of the average character width and eighths of its height, so the font must be set
 * before measuring. The text is readable after Cancel too; callers must check the dialog's result.
 */
#include "app/InputBox.h"

#include "foundation/glbMain.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// Scales with rounding for non-negative values: MulDiv(50, 7, 4) is (350 + 2) / 4 = 88. The
// product is 64-bit so it cannot overflow; c must not be zero.
int MulDiv(int a, int b, int c)
{
    return int((qint64(a) * b + c / 2) / c);
}

} // namespace

InputBox::InputBox(const QString& caption, const QString& prompt, const QString& initial, const QFont* font,
                   QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    if (font)
        setFont(*font);
    const QSize avg = MeasureAverageChar(QFontMetrics(this->font()));
    const int cx = avg.width();
    const int cy = avg.height();
    const int left = MulDiv(8, cx, 4);
    const int width = MulDiv(164, cx, 4);

    m_prompt = new QLabel(prompt, this);
    m_prompt->setWordWrap(true);
    const int promptWidth = std::min(m_prompt->sizeHint().width(), width);
    m_prompt->setGeometry(left, MulDiv(8, cy, 8), promptWidth, m_prompt->heightForWidth(promptWidth));

    m_edit = new QLineEdit(initial, this);
    m_edit->setMaxLength(255);
    // QRect's bottom is its last row inside, so 1 is added before the gap of 5.
    m_edit->setGeometry(left, m_prompt->geometry().bottom() + 1 + 5, width, m_edit->sizeHint().height());
    m_edit->selectAll();

    const int buttonTop = m_edit->geometry().bottom() + 1 + 15;
    const QSize buttonSize(MulDiv(50, cx, 4), MulDiv(14, cy, 8));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    m_ok->setGeometry(QRect(QPoint(MulDiv(38, cx, 4), buttonTop), buttonSize));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setGeometry(QRect(QPoint(MulDiv(92, cx, 4), buttonTop), buttonSize));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(MulDiv(180, cx, 4), m_cancel->geometry().bottom() + 1 + 13);
    if (const QScreen* screen = this->screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_edit->setFocus();
}

QString InputBox::text() const
{
    return m_edit->text();
}

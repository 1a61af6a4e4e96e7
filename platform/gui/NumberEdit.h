// The value edit of a palette's control: right-aligned, and as wide as the
// widest text it is to show in its current font, so that a larger dialog
// font gives a wider edit and never a clipped number.
#pragma once

#include <QLineEdit>
#include <QStringList>

#include <functional>

namespace velmo {

class NumberEdit : public QLineEdit {
public:
    explicit NumberEdit(QWidget* parent = nullptr);
    void SetSampleTexts(const QStringList& samples);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Runs when the user takes the keyboard focus elsewhere in the window
    // (not when another window, a menu or a message box takes it).
    void SetLeaveHandler(std::function<void()> handler) { onLeave = std::move(handler); }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QStringList samples;
    std::function<void()> onLeave;
};

} // namespace velmo

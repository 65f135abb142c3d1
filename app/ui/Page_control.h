#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QStackedWidget;

// A tabbed page container whose tabs wrap onto as many rows as their
// captions need (the row of the current tab sits next to the page, as on the
// classic multi-line tab strip), and which asks before the user leaves the
// current page, so a running job can refuse the change.
class TPageControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageControl)

public:
    explicit TPageControl(QWidget* parent = nullptr);

    int addTab(QWidget* page, const QString& caption);
    int count() const { return static_cast<int>(tabs_.size()); }
    QString tabText(int index) const;
    QWidget* widget(int index) const;
    int indexOf(const QWidget* page) const;
    int currentIndex() const { return current_; }
    QWidget* currentWidget() const { return widget(current_); }
    // Programmatic changes are not asked about.
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* page) { setCurrentIndex(indexOf(page)); }

    // Where tab `index` is drawn, in this widget's coordinates.
    QRect tabRect(int index) const;

    // Asked before the user switches pages by mouse or keyboard; returning
    // false keeps the current page.
    std::function<bool()> onChanging;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Tab final
    {
        QString caption;
        QRect rect;
        int row = 0;
    };

    void RequestIndex(int index);
    void Relayout();
    int TabHeight() const;

    std::vector<Tab> tabs_;
    QStackedWidget* stack_;
    int current_ = -1;
    int rows_ = 1;
};

#pragma once
// What a paged list model reports to its pull-to-refresh list after each load. The list widget
// implements it; models only see this interface, so they can be tested without any widget.

class RefreshController {
public:
    virtual ~RefreshController() = default;

    // A refresh ended well; with resetFooter the footer leaves "no more data" so loading more works again.
    virtual void refreshCompleted(bool resetFooter = false) = 0;
    virtual void refreshFailed() = 0;
    virtual void loadComplete() = 0;   // a page was appended; more may follow
    virtual void loadNoData() = 0;     // no more data
    virtual void loadFailed() = 0;
};

// A controller that only remembers the last outcome: for models used without a list on screen and
// for tests of the list models.
class RecordingRefreshController : public RefreshController {
public:
    enum class Outcome { none, refreshCompleted, refreshCompletedResetFooter, refreshFailed, loadComplete, loadNoData, loadFailed };
    void refreshCompleted(bool resetFooter = false) override {
        last = resetFooter ? Outcome::refreshCompletedResetFooter : Outcome::refreshCompleted;
    }
    void refreshFailed() override { last = Outcome::refreshFailed; }
    void loadComplete() override { last = Outcome::loadComplete; }
    void loadNoData() override { last = Outcome::loadNoData; }
    void loadFailed() override { last = Outcome::loadFailed; }
    Outcome last = Outcome::none;
};

#pragma once
// Says whether a creation form on screen holds data the user has not submitted. A creation view registers its
// question while it is on screen and removes it when it leaves; without one, nothing is being edited.
#include <functional>

class CreateCompanyController {
public:
    void setJudgeIsEditing(std::function<bool()> judge) { _judge = std::move(judge); }
    void clearJudgeIsEditing() { _judge = nullptr; }
    bool isEditing() const { return _judge && _judge(); }

private:
    std::function<bool()> _judge;
};

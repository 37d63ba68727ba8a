#pragma once
// The base of the setting-window presenters: Show runs the window and answers its result
// (0 confirmed, another value not confirmed, 2 no window shown). The base shows nothing.

class Presenter {
public:
    virtual int Show() { return 2; }
    virtual ~Presenter() = default;
};

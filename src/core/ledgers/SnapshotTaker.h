#pragma once
// What the main window uses of the snapshot window TJieCun_Add (inventory), which it
// reaches by name through the window registry: the snapshot window's TForm is cast to
// this interface. Its show step is TForm::FormShow().
class SnapshotTaker {
public:
    // The tag of "开始处理": 1 takes the snapshot silently (no closing message), 0 normally.
    virtual void setFlatButton6Tag(int tag) = 0;
    virtual int flatButton6Tag() const = 0;
    // "开始处理": takes the snapshot of today. True when it was written.
    virtual bool FlatButton6Click() = 0;

protected:
    ~SnapshotTaker() = default;
};

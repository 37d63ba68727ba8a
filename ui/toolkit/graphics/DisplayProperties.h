/*
 * Keeps an image's orientation as a quarter-turn code, next to an integer that is stored and
 * returned without being interpreted.
 */
#pragma once
// Orientation (a multiple of 90 degrees) of a displayed image and one integer carried with it.
namespace qelan {

// The destructor is protected and not virtual, so an object cannot be deleted through this
// interface; delete it as DisplayProperties, which is final.
class IDisplayProperties {
public:
    virtual void SetOrientation(int code) = 0;
    virtual void SetValue(int value) = 0;
    virtual void Rotate(int angleCode) = 0;
    virtual int GetOrientation() = 0;
    virtual int GetValue() = 0;

protected:
    ~IDisplayProperties() = default;
};

class DisplayProperties final : public IDisplayProperties {
public:
    explicit DisplayProperties(int orientation)
        : m_orientation(orientation)
    {
    }
    // Stored as given: a 7 is returned as 7 until Rotate treats it as 0 degrees and replaces it.
    void SetOrientation(int code) override { m_orientation = code; }
    void SetValue(int value) override { m_value = value; }
    void Rotate(int angleCode) override;
    int GetOrientation() override { return m_orientation; }
    int GetValue() override { return m_value; }

private:
    int m_orientation { 0 };
    int m_value { 0 };
};

DisplayProperties* CreateDisplayProperties(int orientation);

} // namespace qelan

#pragma once
// What the printer reported about its inks, and the media loaded in each reported feeder.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace vexa {

class IInkSettings {
public:
    // Feeder kind as the printer reports it (1 roll, 2 cut sheet, 3 manual, 0 none) to
    // (media-size name, media-type text), in report order for equal kinds.
    using FeederMedia = std::multimap<std::int32_t, std::pair<std::wstring, std::wstring>>;

    virtual std::int32_t getInkLevel1() const = 0;
    virtual std::int32_t getInkLevel2() const = 0;
    virtual std::int32_t getInkLevel3() const = 0;
    virtual std::int32_t getInkLevel4() const = 0;
    virtual std::int32_t getInkLevel5() const = 0;
    virtual bool isInk1State3() const = 0;
    virtual bool isInk2State3() const = 0;
    virtual bool isInk3State3() const = 0;
    virtual bool isInk4State3() const = 0;
    virtual bool isInk5State3() const = 0;
    virtual bool isInk1State2() const = 0;
    virtual bool isInk2State2() const = 0;
    virtual bool isInk3State2() const = 0;
    virtual bool isInk4State2() const = 0;
    virtual bool isInk5State2() const = 0;
    virtual bool isInk1State0() const = 0;
    virtual bool isInk2State0() const = 0;
    virtual bool isInk3State0() const = 0;
    virtual bool isInk4State0() const = 0;
    virtual bool isInk5State0() const = 0;
    virtual FeederMedia getFeederMedia() const = 0;
    virtual ~IInkSettings() = default;
};

class InkSettings : public IInkSettings {
public:
    static constexpr int InkCount = 5;

    std::int32_t getInkLevel1() const override { return inkLevels[0]; }
    std::int32_t getInkLevel2() const override { return inkLevels[1]; }
    std::int32_t getInkLevel3() const override { return inkLevels[2]; }
    std::int32_t getInkLevel4() const override { return inkLevels[3]; }
    std::int32_t getInkLevel5() const override { return inkLevels[4]; }
    bool isInk1State3() const override { return inkStates[0] == 3; }
    bool isInk2State3() const override { return inkStates[1] == 3; }
    bool isInk3State3() const override { return inkStates[2] == 3; }
    bool isInk4State3() const override { return inkStates[3] == 3; }
    bool isInk5State3() const override { return inkStates[4] == 3; }
    bool isInk1State2() const override { return inkStates[0] == 2; }
    bool isInk2State2() const override { return inkStates[1] == 2; }
    bool isInk3State2() const override { return inkStates[2] == 2; }
    bool isInk4State2() const override { return inkStates[3] == 2; }
    bool isInk5State2() const override { return inkStates[4] == 2; }
    bool isInk1State0() const override { return inkStates[0] == 0; }
    bool isInk2State0() const override { return inkStates[1] == 0; }
    bool isInk3State0() const override { return inkStates[2] == 0; }
    bool isInk4State0() const override { return inkStates[3] == 0; }
    bool isInk5State0() const override { return inkStates[4] == 0; }
    FeederMedia getFeederMedia() const override { return feederMedia; }

    // Filled by the back-channel source; -1 where the printer reported nothing.
    std::int32_t inkLevels[InkCount] { -1, -1, -1, -1, -1 };
    std::int32_t inkStates[InkCount] { -1, -1, -1, -1, -1 };
    FeederMedia feederMedia;
};

} // namespace vexa

#pragma once
// The second colour-management module, over the colour kit of the library (lcms2): a context of
// its own made with the module, profiles opened from their files in it, one transform of two
// profiles (or one device link) with one intent, and bitmaps described by component count, laid
// out as the profiles' spaces. The quality is not used; paths up to 256 characters.
#include "colour/QZ_CMM.h"

class MTICMM : public QZ_CMM {
public:
    // Creates the kit's context; no transform yet.
    MTICMM();
    // Disposes the transform when one was created, then the context.
    ~MTICMM() override;
    MTICMM(const MTICMM&) = delete;
    MTICMM& operator=(const MTICMM&) = delete;

    int createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
        uint8_t quality) override;
    int translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination) override;

    // The longest profile path the kit opens.
    static constexpr size_t kMaxPath = 256;

private:
    void disposeTransform();

    void* m_context { nullptr };
    void* m_transform { nullptr };
    bool m_transformCreated { false };
    // Components of the bitmaps the transform takes and gives.
    uint32_t m_inputComponents { 0 }, m_outputComponents { 0 };
};

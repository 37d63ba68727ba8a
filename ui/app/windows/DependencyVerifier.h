#pragma once
// The user interface's own dependency rules, run after the presenter wrote a setting: they
// enable or disable tiles whose meaning depends on another setting, refresh tiles whose text
// may be stale, and reset a few values the window must not keep. One verifier per setting
// name, linked into a chain that is built, walked once and destroyed per change.
#include <memory>
#include <string>
#include <vector>

class DialogHost;
class Model;

class dependencyVerifierBase {
public:
    dependencyVerifierBase(Model* model, DialogHost* presenter, std::wstring settingName, bool verifyOnEveryChange);
    virtual ~dependencyVerifierBase();
    virtual void Verify() { }

    void SetNext(dependencyVerifierBase* next) { m_next = next; }
    dependencyVerifierBase* GetNext() const { return m_next; }
    const std::wstring& GetSettingName() const { return m_settingName; }
    bool VerifiesOnEveryChange() const { return m_verifyOnEveryChange; }

    // The cut-size tile follows the media source; manual feed takes "any loaded" back.
    void VerifyMediaSourceDependents();
    // What the soft-proof window does not let the user change.
    void ApplySoftProofRestrictions();

protected:
    // Sets a value through the model; its report of dependent changes is not needed here.
    void SetSetting(const wchar_t* name, int value);
    void Refresh(const wchar_t* name);
    // The legend tile follows folding, unless the folder assistant or the printer's defaults
    // decide (withDefaults), or folding alone decides.
    void RefreshLegend(bool withDefaults);
    bool IsRestrictedPrinterModel() const;
    // Disables the tile of the name, or else its preset card.
    void DisableTileOrCard(const wchar_t* name);

    dependencyVerifierBase* m_next { nullptr };
    Model* m_model { nullptr };
    DialogHost* m_presenter { nullptr };
    std::wstring m_settingName;
    bool m_verifyOnEveryChange { false };
};

#define QEL_DEPENDENCY_VERIFIER(Name)                                                                   \
    class Name final : public dependencyVerifierBase {                                                 \
    public:                                                                                            \
        using dependencyVerifierBase::dependencyVerifierBase;                                          \
        void Verify() override;                                                                        \
    };
QEL_DEPENDENCY_VERIFIER(dependencyVerifierPrintArea)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierCopies)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierMediaSource)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierMediaType)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierMediaSize)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierOutputDelivery)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierFolding)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierFoldMethod)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierFoldOption)
QEL_DEPENDENCY_VERIFIER(dependencyVerifierScaleMode)
#undef QEL_DEPENDENCY_VERIFIER

class DependencyVerifierChain {
public:
    DependencyVerifierChain(Model* model, DialogHost* presenter);
    ~DependencyVerifierChain();
    DependencyVerifierChain(const DependencyVerifierChain&) = delete;
    DependencyVerifierChain& operator=(const DependencyVerifierChain&) = delete;

    // Runs the verifier of the name (the empty name: every verifier that verifies on every
    // change), then, in the soft-proof window, its restrictions.
    void Run(const std::wstring& name);
    const std::vector<std::unique_ptr<dependencyVerifierBase>>& GetVerifiers() const { return m_verifiers; }

private:
    Model* m_model { nullptr };
    DialogHost* m_presenter { nullptr };
    std::vector<std::unique_ptr<dependencyVerifierBase>> m_verifiers;
};

// Scale to media width cannot stay on a restricted printer model outside the soft-proof window
// while the media size is "any", or "any loaded" with a choice of loaded sizes.
bool MustResetScaleToMediaWidth(Model* model, DialogHost* presenter);

#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "progress/TransferProgress.h"

/// "Move to another device", over the stats page: this device's transfer code, grouped for typing,
/// and its link as a QR code; a button that asks for a code from another device (Backend::AskText)
/// and merges it; the outcome in one line. The stats page's top bar gets the button that opens it
/// ("StatsTransfer"). A merged code loads the page again, so that it shows the merged progress, and
/// the panel opens again on it with the outcome.
class TransferPanel : public engine::Component {
  public:
    /// The panel is open.
    bool open() const { return static_cast<bool>(root_); }
    /// The code shown, "" when closed.
    const std::string& code() const { return code_; }
    /// The link the QR code holds, "" when closed.
    const std::string& link() const { return link_; }

    /// Codes per line of the code block (groups of four symbols).
    static constexpr int kGroupsPerLine = 5;

  protected:
    /// Runs at the first frame: the top bar's button when the stats page is in view, and the panel
    /// again after a merge.
    void Start() override;
    /// The panel's buttons.
    void Update() override;

  private:
    void Open();
    void Close();
    void Enter();
    void SetResult(transfer::ApplyResult result);

    engine::Ref<engine::GameObject> root_;
    std::string code_, link_;
};

namespace transfer {

/// Gives the stats page of every scene loaded from now on its transfer panel (the component is added
/// to "STATS" when that object appears).
void InstallPanel(engine::Engine& engine);

/// The code block's text: groups of four, kGroupsPerLine to a line.
std::string CodeLines(const std::string& code);

}  // namespace transfer

#pragma once
// Command targets: the objects a numeric command id is routed through.
//
// A target says, per id, whether it handles the command (OnCommand) and what the
// command's menu item and button look like (OnUpdate). A target that answers neither
// passes the id on to the next target of the chain (see commandrouter.h). Most
// targets derive from KvCommandMap and bind ids to member functions in their
// constructor, one line per command:
//
//     On(kvcmd::kFileOpen, [this] { OnFileOpen(); });
//     On(kvcmd::kViewCharTable, [this] { OnViewCharTable(); },
//        [this](KvCmdUI& ui) { ui.Enable(m_pOutlineDoc != nullptr); ui.SetCheck(CharTableOpen()); });

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

// The state of one command's menu items and buttons, filled by an update handler.
// It starts enabled, unchecked and with the item's own text, so that a command with
// a handler but no update handler is simply enabled.
class KvCmdUI {
public:
    explicit KvCmdUI(int id) : m_id(id) {}

    int Id() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(bool on = true) { m_checked = on; }
    // Replaces the item's text (mnemonic and shortcut text included, as in the menus).
    void SetText(const QString& text) { m_text = text; }
    // Hides the item (a recent-file entry that has no file, for example).
    void SetVisible(bool on) { m_visible = on; }

    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    bool IsVisible() const { return m_visible; }
    const std::optional<QString>& Text() const { return m_text; }

private:
    int m_id;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_visible = true;
    std::optional<QString> m_text;
};

class KvCommandTarget {
public:
    virtual ~KvCommandTarget() = default;

    // Runs the command and returns true when this target handles id; false passes
    // it on.
    virtual bool OnCommand(int id)
    {
        (void)id;
        return false;
    }
    // When this target handles ui.Id(): sets the state and returns true. False
    // passes the question on; a command nobody answers is disabled.
    virtual bool OnUpdate(KvCmdUI& ui)
    {
        (void)ui;
        return false;
    }
};

// A target whose commands are bound in a table, as a message map binds them.
class KvCommandMap : public KvCommandTarget {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(KvCmdUI&)>;

    bool OnCommand(int id) override;
    bool OnUpdate(KvCmdUI& ui) override;

protected:
    // Binds a command and, optionally, its update handler (without one the command
    // is enabled whenever this target is in the chain).
    void On(int id, Handler handler, UpdateHandler update = {});
    // Binds every id of [first, last]; the handler receives the id.
    void OnRange(int first, int last, std::function<void(int id)> handler, UpdateHandler update = {});
    // An update handler alone: the state is this target's to give, but the command
    // itself goes on along the chain when it runs.
    void OnUpdateOnly(int id, UpdateHandler update);

private:
    struct Entry {
        std::function<void(int id)> handler;   // empty: update only
        UpdateHandler update;
    };
    std::unordered_map<int, Entry> m_entries;
};

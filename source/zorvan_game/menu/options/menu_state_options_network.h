#pragma once

#include "facilities/graphic_check_box.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "menu/options/option_screen.h"

namespace Zorvan { namespace Game {

// The "Network" tab: the port a hosted game listens on, chosen from the
// configured "PortList", the published external port and the file server's
// ports (read-only), and the switches of file transfers and privacy.
class MenuStateOptionsNetwork : public OptionScreen {
public:
    // Raises talvor_runtime_error ("Error loading options msg: ...") when no
    // entry of "PortList" is a usable port.
    MenuStateOptionsNetwork(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot);

    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override { console.update(); }
    void keyPress(SDL_KeyboardEvent key) override { handleLayoutSaveKey(key); }
    void reloadUI() override;

    void saveConfig();

    const GraphicListBox &getListBoxServerPort() const { return listBoxServerPort; }
    const GraphicLabel &getLabelFTPServerPort() const { return labelFTPServerPort; }
    const GraphicLabel &getLabelFTPServerDataPorts() const { return labelFTPServerDataPorts; }
    const GraphicLabel &getLabelExternalPort() const { return labelExternalPort; }

private:
    struct Switch {
        GraphicLabel *label;
        GraphicCheckBox *box;
        const char *key;
        const char *defaultValue;
    };

    void build();
    void fillPorts();
    void showFtpPorts(int ftpPort);
    void setTexts();
    void handleClick(int x, int y) override;
    void initSwitchRows();

    GraphicLabel labelExternalPort;
    GraphicLabel labelServerPortLabel;
    GraphicLabel labelPublishServerExternalPort;
    GraphicListBox listBoxServerPort;
    GraphicLabel labelEnableFTP;
    GraphicCheckBox checkBoxEnableFTP;
    GraphicLabel labelEnableFTPServer;
    GraphicCheckBox checkBoxEnableFTPServer;
    GraphicLabel labelFTPServerPortLabel;
    GraphicLabel labelFTPServerPort;
    GraphicLabel labelFTPServerDataPortsLabel;
    GraphicLabel labelFTPServerDataPorts;
    GraphicLabel labelEnableFTPServerInternetTilesetXfer;
    GraphicCheckBox checkBoxEnableFTPServerInternetTilesetXfer;
    GraphicLabel labelEnableFTPServerInternetTechtreeXfer;
    GraphicCheckBox checkBoxEnableFTPServerInternetTechtreeXfer;
    GraphicLabel labelEnablePrivacy;
    GraphicCheckBox checkBoxEnablePrivacy;
    // The five switches in screen order, top first.
    static const int switchCount = 5;
    Switch switchRows[switchCount];
};

}}  // namespace Zorvan::Game

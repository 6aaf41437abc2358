// The configuration-application body: <device>...<kpml>3</kpml>...</device>.

#include "sipstack/src-common/ccxml_configapp.h"

#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

// Stores the number of a kpml element found in the walk; a later one replaces an earlier, and one
// without text changes nothing.
void parse_configapp_request(xmlNode* root, xmlDoc*, configapp_rec_t* config) {
  walk_elements(root, [config](xmlNode* node) {
    if (!name_is(node, "kpml")) return;
    if (const auto text = element_text(node)) config->kpml_config = static_cast<int16_t>(xml_atoi(*text));
  });
}

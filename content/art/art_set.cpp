/*
 * Calls the mesh and image generators one after another and files each result in an ArtSet under a
 * string key. The seed reaches the trees, stones, ground, road, bark, leaf and water generators,
 * while trucks, props, sky and UI images are requested without it. A key used twice would silently
 * replace the earlier entry, so names must stay unique within each map.
 */
#include "content/art/art_set.hpp"

#include <string>

#include "content/art/landscape.hpp"
#include "content/art/props.hpp"
#include "content/art/textures.hpp"
#include "content/art/trees.hpp"
#include "content/art/trucks.hpp"
#include "content/art/ui_images.hpp"

namespace art {

ArtSet generateArtSet(std::uint32_t seed) {
    ArtSet s;
    auto& m = s.meshes;
    m["truck.red"] = truckBody(TruckLook::Red);
    m["truck.yellow"] = truckBody(TruckLook::Yellow);
    m["truck.blue"] = truckBody(TruckLook::Blue);
    m["truck.wheel"] = truckWheel();
    m["tree.pine"] = treeMesh(TreeKind::Pine, seed);
    m["tree.broadleaf"] = treeMesh(TreeKind::Broadleaf, seed);
    m["tree.acacia"] = treeMesh(TreeKind::Acacia, seed);
    // Each stone takes its own seed: seed 7 gives 7, 8 and 9, so stone.1 is requested exactly as
    // stone.0 would be for seed 8.
    for (std::uint32_t i = 0; i < 3; ++i) m["stone." + std::to_string(i)] = stone(seed + i, 1.0f);
    m["coin"] = coin();
    m["checkpoint"] = checkpointArch();
    m["gate.posts"] = gatePosts();
    m["gate.boom"] = gateBoom();
    m["barrel"] = barrel();
    m["crate"] = crate();
    m["log"] = logPile();
    m["mine"] = mine();
    m["timer"] = timerPickup();
    m["sky"] = skyDome();

    // From here i is the image map; the stone loop's counter of that name has gone out of scope.
    auto& i = s.images;
    i["sand"] = sandTexture(seed);
    i["grass"] = grassTexture(seed);
    i["rock"] = rockTexture(seed);
    i["snow"] = snowTexture(seed);
    i["ice"] = iceTexture(seed);
    i["road.asphalt"] = asphaltRoadTexture(seed);
    i["road.ice"] = iceRoadTexture(seed);
    i["road.asphalt.bare"] = bareAsphaltRoadTexture(seed);
    i["road.ice.bare"] = bareIceRoadTexture(seed);
    i["bark"] = barkTexture(seed, 128);
    i["leaves.grassy"] = leavesTexture(LeafStyle::Grassy, seed, 128);
    i["leaves.ice"] = leavesTexture(LeafStyle::Ice, seed, 128);
    i["leaves.desert"] = leavesTexture(LeafStyle::Desert, seed, 128);
    i["tree.grassy"] = treeTexture(LeafStyle::Grassy, seed);
    i["tree.ice"] = treeTexture(LeafStyle::Ice, seed);
    i["tree.desert"] = treeTexture(LeafStyle::Desert, seed);
    i["water"] = waterTexture(seed);
    i["white"] = solidTexture({255, 255, 255, 255});
    // These two generators return an image together with its border. The map holds images only, so
    // the borders go into the set's own fields and the pixels are moved, not copied.
    SlicedImage card = uiCard();
    SlicedImage button = uiButton();
    s.cardBorder = card.border;
    s.buttonBorder = button.border;
    i["ui.card"] = std::move(card.image);
    i["ui.button"] = std::move(button.image);
    i["ui.circle"] = uiCircle();
    i["ui.ring"] = uiRing();
    i["ui.lock"] = uiLock();
    i["ui.spinner"] = uiSpinner();
    return s;
}

}  // namespace art

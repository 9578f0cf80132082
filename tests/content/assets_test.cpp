/*
 * Holds the content's name tables to what the generators really make, in both directions, so a
 * piece added or renamed on one side alone fails; it also checks that an unknown mesh name throws.
 */
#include <gtest/gtest.h>

#include <set>

#include "content/art/art_set.hpp"
#include "content/assets.hpp"

TEST(Assets, TheHeadlessHandlesNameExactlyWhatTheGeneratorsMake) {
    const art::ArtSet set = art::generateArtSet(content::kArtSeed);
    std::set<std::string> meshes, images;
    for (const auto& [n, m] : set.meshes) meshes.insert(n);
    for (const auto& [n, i] : set.images) images.insert(n);
    // Compared as sets, so the order of the tables does not matter.
    EXPECT_EQ(meshes, std::set<std::string>(std::begin(content::kMeshNames), std::end(content::kMeshNames)));
    EXPECT_EQ(images, std::set<std::string>(std::begin(content::kImageNames), std::end(content::kImageNames)));
    EXPECT_THROW(content::assets().mesh("no such thing"), std::out_of_range);
    EXPECT_NE(content::assets().texture("ui.card"), nullptr);
}

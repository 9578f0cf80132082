#pragma once
// The failure replay's witnesses: which contacts failed the level, noted as they happen.
#include "content/failure_replay.hpp"
#include "engine/engine.hpp"

namespace content {

// On the truck (no piece) and on each cargo piece: tells the replay of the contacts that fail a level.
class ReplayWitness : public eng::Component {
public:
    eng::Ref<FailureReplay> replay{"replay"};
    int piece = -1;  // the cargo piece's index in its set; -1 on the truck

    void onTriggerEnter(eng::GameObject& other) override;
    void onCollisionEnter(eng::GameObject& other) override;
};

}  // namespace content

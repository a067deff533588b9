// Keys on a new Knotwell instance's geometry controls that reproduce one
// vertex of an animated mask: "Point", "Tan In" and "Tan Out", and the
// polar radii and angles, so that either tangent form gives the vertex.
#pragma once

#include "frame/action_context.h"
#include "maker/mask_animation.h"

namespace knotwell {

// Keys every geometry control of `instance` at the mask's key times with
// vertex `vertex` there. Then the host plays the controls at each frame
// between two keys: where a group of controls does not give the vertex the
// mask has there (polar tangents turning, which the mask moves along a
// straight line; a mask key that eases or holds; a point key the host
// bends into a curve), that group gets a key at each frame between those
// two keys. *key_times receives the number of times keyed. Host calls stop
// at the first failure, whose code is returned; a batch of keys reaches a
// control only whole.
PF_Err KeyVertexControls(const ActionContext& action, AEGP_EffectRefH instance, const MaskAnimation& animation,
                         A_long vertex, A_long* key_times);

}  // namespace knotwell

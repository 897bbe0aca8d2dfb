// Feeds arbitrary bytes through the particle script lexer, parser and
// converter, holds the results to the shape they promise, and runs the
// translators' section dispatch, value checks, readers and the components
// they build over them, then the material translators into a library of the
// input's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"
#include "extensions/Particle3D/PA/script/PATranslateManager.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw::test {
// Starting inputs for the fuzzer, which mutates them. Whole scripts take it deep into the
// translators, while cut-off or misshapen ones, such as an import without a name or an unclosed
// comment, aim at the ends of the lexer and parser loops.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // 200 sections nested in one another and never closed, which drives each recursive pass over
    // the tree to that depth and ends the text with every section open.
    std::string deep;
    for (int i = 0; i < 200; ++i) {
        deep += "a{";
    }
    // Many texts break one rule at a time inside an otherwise good section: too few or too many
    // values, numbers that are nan, infinite or beyond 32 bits, words outside the accepted set,
    // and components placed under the wrong parent.
    const std::string texts[] = {
        "system example\n{\n technique\n {\n  emitter Point\n  {\n   emission_rate 10\n  }\n }\n}\n",
        "affector Colour c { time_colour 0 1 1 1 1 // note\n time_colour 1 0 0 0 0 }",
        "emitter Box : base \"q\\\"x\" { $v }\n}}}\n{{{",
        "import",
        "import a",
        "import a of",
        "set",
        "set $v",
        "set x y",
        "a :",
        "a :\n\n",
        "/* open",
        "\"open",
        "a /*/ b */ c\r\r\n",
        deep,
        "system s { technique t { observer OnTime o { handler DoExpire {} }\n handler DoExpire {} } }",
        "alias a { emitter Box { position 1 2 3 4\n orientation 1 0 0 0\n rate -99999999999 2e1 1.5abc nan inf } }",
        "technique t\n{\n emitter Point spray\n {\n  emission_rate dyn_random\n  {\n   min 10\n   max 40\n  }\n"
        "  velocity dyn_curved_spline\n  {\n   control_point 1 1\n   control_point 1 1\n   control_point 0\n  }\n"
        "  angle dyn_oscillate\n  {\n   oscillate_type square\n   oscillate_base nan\n  }\n"
        "  emits emitter_particle sparks\n  texture_coords 70000\n  enabled false\n  colour 1 0 0\n"
        "  direction 0 0 0\n  duration dyn_curved_linear\n  {\n  }\n }\n}\n",
        "technique t\n{\n emitter Line\n {\n  end 0 0 0\n  min_increment 1\n  max_increment 2\n  max_deviation 3\n }\n"
        " emitter Circle\n {\n  normal 0 -1 0 7\n  step nan\n  emit_random false\n }\n"
        " emitter Position\n {\n  add_position 1 2\n  add_position 1 2 3\n }\n"
        " emitter Box\n {\n  box_width -4\n }\n emitter SphereSurface\n {\n  radius 1e40\n }\n}\n",
        "technique t\n{\n emitter Point e\n {\n }\n observer OnCount c\n {\n  count_threshold equals\n"
        "  handler DoPlacementParticle\n  {\n   force_emitter e\n   number_of_particles 99999999999\n"
        "   inherit_colour 1 2\n  }\n  handler DoEnableComponent\n  {\n   enable_component technique_component\n"
        "  }\n }\n observer OnPosition\n {\n  position_z greater_than nan extra\n  handler DoScale\n  {\n"
        "   scale_type sideways\n  }\n  handler DoAffector\n  {\n   force_affector\n  }\n }\n"
        " observer OnTime { on_time equals } observer OnClear { handler DoStopSystem { } }\n"
        " observer OnQuota { observe_particle_type affector_particle handler DoFreeze { handler DoExpire { } } }\n}\n",
        "alias a { handler DoExpire { } }\nalias b { observer OnRandom { handler DoExpire { } } }\n",
        "material fire\n{\n technique\n {\n  pass\n  {\n   scene_blend src_colour one\n   specular 1 2 3 4 5 6\n"
        "   ambient 1 1\n   lighting off\n   texture_unit\n   {\n    texture fire.png\n    tex_address_mode mirror\n"
        "   }\n  }\n }\n}\nmaterial fire { }\npass { depth_check off }\n",
        "technique t\n{\n affector Align\n {\n  resize true\n }\n affector CollisionAvoidance\n {\n"
        "  avoidance_radius -1\n }\n affector FlockCentering\n {\n  radius 2\n }\n affector VelocityMatching\n"
        " {\n  radius 3\n }\n affector ParticleFollower\n {\n  min_distance -5\n  max_distance nan\n }\n"
        " affector PathFollower\n {\n  path_follower_point 0 0 0\n  path_follower_point 1 1\n }\n"
        " affector Line\n {\n  time_step 0\n  end 0 0 0\n  drift 2\n  max_deviation inf\n }\n"
        " affector Randomiser\n {\n  rand_aff_time_step -1\n  use_direction false\n }\n}\n",
        "technique t\n{\n affector Colour\n {\n  time_colour 0.5 1 0 0\n  time_colour nan 1 1 1 1\n"
        "  colour_operation multiply\n }\n affector Scale\n {\n  xyz_scale dyn_curved_linear\n  {\n"
        "   control_point 0 1\n  }\n  x_scale -1\n }\n affector ScaleVelocity\n {\n  velocity_scale -9\n"
        "  stop_at_flip true\n }\n affector TextureAnimator\n {\n  texture_coords_end 4294967295\n"
        "  texture_animation_type random\n  time_step 0\n }\n affector TextureRotator\n {\n"
        "  rotation dyn_random\n  {\n   min 1\n  }\n }\n affector GeometryRotator\n {\n"
        "  rotation_axis 0 0 0\n  rotation_speed dyn_oscillate\n  {\n  }\n }\n}\n",
        "technique t\n{\n material m\n renderer Billboard\n {\n  billboard_type oriented_self\n"
        "  billboard_origin middle\n  common_direction 1 0\n  texture_coords_rows 70000\n }\n"
        " renderer Entity\n {\n  mesh_name rock.mesh\n  mesh_name\n  mesh_name noext\n }\n"
        " renderer Beam\n {\n  max_elements 4000000000\n  number_of_segments 99999\n"
        "  beam_texcoord_direction tcd_u\n  update_interval nan\n }\n"
        " renderer RibbonTrail\n {\n  ribbontrail_initial_colour 1 0 0\n  colour_change 1 2 3 4 5\n"
        "  max_elements -1\n }\n renderer Box { } renderer Sphere { } renderer Nothing { }\n}\n",
        "technique t\n{\n affector BoxCollider\n {\n  box_width -1\n  inner_collision yes\n  intersection box\n"
        "  collision_type flow\n  friction nan\n }\n affector PlaneCollider\n {\n  normal 0 0 0\n"
        "  collision_type stick\n }\n affector SphereCollider\n {\n  radius 0\n  bouncyness inf\n }\n"
        " affector InterParticleCollider\n {\n  ip_collision_response average_velocity extra\n  friction 1\n }\n"
        " affector Dummy02\n {\n  friction 1\n }\n}\n",
        "technique t\n{\n affector LinearForce\n {\n  force_vector 0 -10\n  force_application average\n }\n"
        " affector SineForce\n {\n  min_frequency 5\n  max_frequency -3\n }\n affector Gravity\n {\n"
        "  gravity 1e38\n }\n affector Vortex\n {\n  rotation_axis 0 0 0\n  vortex_aff_speed dyn_random\n"
        "  {\n   min 1\n  }\n }\n affector Jet\n {\n  acceleration dyn_curved_spline\n  {\n  }\n"
        "  jet_aff_accel nan\n }\n affector Dummy01\n {\n  force_vector 1 1 1\n }\n}\n",
        "system s\n{\n technique m\n {\n  emitter Point p\n  {\n  }\n  emitter Slave\n  {\n"
        "   master_technique_name m\n   master_emitter_name\n  }\n }\n technique n\n {\n  emitter Slave\n  {\n"
        "   master_technique_name m\n   master_emitter_name p q\n  }\n  emitter MeshSurface\n  {\n"
        "   mesh_name rock.mesh\n   mesh_surface_distribution vertex\n   mesh_surface_scale 0 0\n  }\n }\n}\n",
        "technique t\n{\n affector ForceField\n {\n  forcefield_type matrix\n  octaves 4294967295\n"
        "  forcefield_size 0\n  worldsize 0 0 0\n  movement 1 2\n  movement_frequency -1\n  delta nan\n"
        "  ignore_negative_y yes\n  persistence 1e308\n }\n}\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : texts) {
        // The range constructor copies the characters without a terminating zero, so a seed has
        // the same form as the bytes the fuzzer passes in.
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
}
} // namespace fw::test

namespace {

// Walks a subtree and aborts on the first broken promise, since a crash is how a fuzz target
// reports a failure. The caller passes the parent it came from, null for a root, and each node's
// own parent pointer must agree with it.
void check(const fw::PAAbstractNode* node, const fw::PAAbstractNode* parent)
{
    if (node->parent != parent) {
        std::abort();
    }
    if (node->type == fw::PAAbstractNodeType::PROPERTY) {
        for (const fw::PAAbstractNode* value : static_cast<const fw::PAPropertyAbstractNode*>(node)->values) {
            check(value, node);
        }
    } else if (node->type == fw::PAAbstractNodeType::OBJECT) {
        auto* object = static_cast<const fw::PAObjectAbstractNode*>(node);
        for (const fw::PAAbstractNode* value : object->values) {
            // The values on a section's header line must be plain atoms; a section or property
            // among them would mean the converter filed a child in the wrong list.
            if (value->type != fw::PAAbstractNodeType::ATOM) {
                std::abort();
            }
            check(value, node);
        }
        for (const fw::PAAbstractNode* child : object->children) {
            check(child, node);
        }
    }
}

// Every technique section stands for a technique, as its translator will
// make one, so the sections inside are built into it.
void giveTechniques(fw::PAAbstractNode* node)
{
    // Atoms and properties hold no sections, so the walk stops at them.
    if (node->type != fw::PAAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<fw::PAObjectAbstractNode*>(node);
    if (object->className == "technique") {
        // The pool of the caller must already be open here, as it is what frees these systems. The
        // context has to stay valid until the last section inside has been translated. Nested
        // technique sections each get a system of their own.
        object->context = fw::PAParticleSystem3D::create();
    }
    for (fw::PAAbstractNode* child : object->children) {
        giveTechniques(child);
    }
}

// Every reader and check on every value; dispatch of every section.
void translate(fw::PAAbstractNode* node, fw::PAScriptTranslator& translator)
{
    // The result is dropped: the point is that the lookup copes with a node of any kind and with
    // an unknown section name.
    fw::PATranslateManager::getInstance()->getTranslator(node);
    // There is no compiler to hand over, so null goes in its place. The recursion below also
    // brings each nested section here on its own, whatever became of the section around it.
    translator.processNode(nullptr, node);
    if (node->type == fw::PAAbstractNodeType::PROPERTY) {
        auto* prop = static_cast<fw::PAPropertyAbstractNode*>(node);
        // The loop counts from 0 up to QUATERNION, so a kind added after that one in the enum
        // would go untested until this bound is moved. Each property is checked against every
        // kind, not just the one its name calls for.
        for (int kind = 0; kind <= static_cast<int>(fw::PAValidateType::QUATERNION); ++kind) {
            translator.passValidateProperty(nullptr, prop, prop->name, static_cast<fw::PAValidateType>(kind));
        }
        fw::Vec4 v4;
        fw::Quaternion q;
        // Both readers are told to expect four values but get the list as it stands, so they must
        // stop at its end: a line like colour 1 0 0 offers only three, and a property may have
        // none at all.
        fw::PAScriptTranslator::getVector4(prop->values.begin(), prop->values.end(), &v4, 4);
        fw::PAScriptTranslator::getQuaternion(prop->values.begin(), prop->values.end(), &q, 4);
        for (fw::PAAbstractNode* value : prop->values) {
            // Every reader is tried on every value, so a word is read as a number and -99999999999
            // as a 32-bit integer. The outputs are ignored; only the reading matters.
            float f = 0.0f;
            int i = 0;
            unsigned int u = 0;
            bool b = false;
            fw::PAScriptTranslator::getFloat(*value, &f);
            fw::PAScriptTranslator::getInt(*value, &i);
            fw::PAScriptTranslator::getUInt(*value, &u);
            fw::PAScriptTranslator::getBoolean(*value, &b);
        }
    } else if (node->type == fw::PAAbstractNodeType::OBJECT) {
        // Only sections are entered; the values of a property were dealt with by the readers
        // above.
        for (fw::PAAbstractNode* child : static_cast<fw::PAObjectAbstractNode*>(node)->children) {
            translate(child, translator);
        }
    }
}

} // namespace

// Takes one input through all the stages in the order tokens, concrete tree, abstract tree,
// translation. The fuzzer calls this many times in one process, so whatever an input creates has
// to be gone on return, or memory grows from run to run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input has no terminating zero and may hold zeros inside, so the string is built from
    // pointer and length.
    const std::string text(reinterpret_cast<const char*>(data), size);
    fw::PAScriptTokenList tokens;
    fw::PAScriptLexer().tokenize(text, "fuzz.pu", tokens);
    fw::PAConcreteNodeList roots;
    fw::PAScriptParser().parse(roots, tokens);
    // A fresh compiler each time: the process-wide one would keep every input.
    fw::PAScriptCompiler compiler;
    // The conversion must succeed exactly when there is something to convert, so equal answers are
    // the failure. For empty text, roots.empty() is true and the conversion must say false; with
    // one root it is the other way round.
    if (compiler.convertToAST(roots, "fuzz.pu") == roots.empty()) {
        std::abort();
    }
    if (!roots.empty()) {
        // Served from the cache: no file is read.
        bool first = true;
        // The flag goes in as true so that the check below can tell that compile cleared it, which
        // marks a tree that was already held. There must also be one abstract node for each
        // concrete root.
        const fw::PAAbstractNodeList* nodes = compiler.compile("fuzz.pu", first);
        if (!nodes || first || nodes->size() != roots.size()) {
            std::abort();
        }
        // What the translators make is released with the input.
        fw::AutoreleasePool made;
        fw::PAScriptTranslator translator;
        for (fw::PAAbstractNode* node : *nodes) {
            // Has to come before translate, because the component translators put what they build
            // into the technique found in the context.
            giveTechniques(node);
        }
        for (fw::PAAbstractNode* node : *nodes) {
            // The shape is checked first, so that a bad parent link is reported here and not as a
            // stray crash in the clone or the translators.
            check(node, nullptr);
            // Copies the tree and destroys the copy at once. If a clone shared a node with its
            // original, the original would be left pointing at freed memory, which translate then
            // walks over.
            delete node->clone();
            translate(node, translator);
        }
        // Local to the input, so a material name seen in one run cannot clash with the same name
        // in the next. Declared after the pool, it is destroyed before the pool lets go of its
        // objects.
        fw::PAMaterialLibrary library;
        fw::PATranslateManager::getInstance()->translateMaterialSystem(&library, nodes);
    }
    // The token and root lists hold plain pointers and free nothing themselves. Both are released
    // here even when there was no root to translate.
    for (fw::PAConcreteNode* root : roots) {
        delete root;
    }
    for (fw::PAScriptToken* token : tokens) {
        delete token;
    }
    // libFuzzer expects 0 from a normal run; failures leave through abort instead.
    return 0;
}

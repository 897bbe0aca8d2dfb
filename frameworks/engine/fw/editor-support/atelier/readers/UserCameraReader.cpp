/*
 * Writes a camera's XML element into a UserCameraOptionsTable and later builds a perspective
 * camera from such a table. The lens values are used when the camera is created, while the flag,
 * 3D placement and sky box are set on the finished node by applyOptions(). Placement is delegated
 * to Node3DReader and sky box work to GameNode3DReader, which also supplies the scene's sky box as
 * a fallback.
 */
#include "editor-support/atelier/readers/UserCameraReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "2d/core/Director.h"
#include "editor-support/atelier/readers/GameNode3DReader.h"
#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlValues.h"

namespace atelier {

namespace {

// The editor's camera flag names; any other text is no flag.
int32_t cameraFlagFromName(const char* text)
{
    // The position in the list becomes the bit: "DEFAULT" gives 1, "USER1" 2 and "USER4" 16.
    // Reordering the names would change the flags, and the loop's bound of 5 must follow the
    // list's length.
    const char* names[] = {"DEFAULT", "USER1", "USER2", "USER3", "USER4"};
    for (int i = 0; i < 5; ++i) {
        if (is(text, names[i])) {
            return int32_t(1) << i;
        }
    }
    return 0;
}

} // namespace

flatbuffers::Offset<flatbuffers::Table> UserCameraReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        Node3DReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> node3DOptions) {
            // The same lens values as the camera created below when there is no table; keep the
            // two in step.
            float fov = 60.0f;
            float nearClip = 1.0f;
            float farClip = 1000.0f;
            int32_t cameraFlag = 0;
            bool skyBoxEnabled = false;
            bool skyBoxValid = true;
            for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
                const char* name = a->Name();
                const char* value = a->Value();
                if (is(name, "UserCameraFlagMode")) {
                    // A flag given as data, before or after, wins over the name.
                    if (cameraFlag == 0) {
                        cameraFlag = cameraFlagFromName(value);
                    }
                } else if (is(name, "CameraFlagData")) {
                    // Zero counts as no data and leaves a flag taken from the name. With "USER2"
                    // the flag is 4; data of 8 makes it 8, data of 0 leaves it at 4.
                    if (const int32_t data = xmlvalue::integer(value)) {
                        cameraFlag = data;
                    }
                } else {
                    readXmlOption(name, value,
                                  {{"Fov", &fov}, {"SkyBoxEnabled", &skyBoxEnabled}, {"SkyBoxValid", &skyBoxValid}});
                }
            }
            // Each ClipPlane element sets both distances, so with several of them the last one
            // wins.
            for (const tinyxml2::XMLElement* e = objectData->FirstChildElement("ClipPlane"); e;
                 e = e->NextSiblingElement("ClipPlane")) {
                nearClip = xmlvalue::number(e->Attribute("X"));
                farClip = xmlvalue::number(e->Attribute("Y"));
            }
            // The faces are written before the table is started, because flatbuffers does not
            // allow other objects to be built while a table is open. Anything new that needs a
            // string or a table belongs above the builder too.
            const GameNode3DReader::SkyBoxFaceOffsets faces =
                GameNode3DReader::buildSkyBoxFacesFromXml(objectData, builder);
            UserCameraOptionsTableBuilder table(*builder);
            table.add_node3d_options(flatbuffers::Offset<Node3DOptionsTable>(node3DOptions.o));
            table.add_fov(fov);
            table.add_near_clip(nearClip);
            table.add_far_clip(farClip);
            table.add_camera_flag(cameraFlag);
            // Validity defaults to true and enabling to false, so a file naming neither has no sky
            // box, and a false validity overrides an enabled one.
            table.add_skybox_enabled(skyBoxValid && skyBoxEnabled);
            GameNode3DReader::addSkyBoxFaces(table, faces);
            return table.Finish().o;
        });
}

void UserCameraReader::applyOptions(fw::Node* node, const UserCameraOptionsTable* options)
{
    Node3DReader* node3DReader = Node3DReader::getInstance();
    if (!node3DReader) {
        return;
    }
    auto* camera = dynamic_cast<fw::Camera*>(node);
    if (camera) {
        // The table holds the flag as a wider integer; the camera takes the low 16 bits.
        camera->setCameraFlag(static_cast<unsigned short>(options->camera_flag()));
    }
    node3DReader->applyNode3DOptions(node, options->node3d_options());
    if (!camera) {
        return;
    }
    fw::CameraBackgroundBrush* background = nullptr;
    if (options->skybox_enabled()) {
        // The faces are matched by position: left, right, up, down, forward, back.
        background = GameNode3DReader::createSkyBoxBrush({options->left_file_data(), options->right_file_data(),
                                                          options->up_file_data(), options->down_file_data(),
                                                          options->forward_file_data(), options->back_file_data()});
    }
    // Reached both when the camera's own sky box is off and when its brush could not be made. If
    // the scene has none either, the camera's background is left untouched.
    if (!background) {
        background = GameNode3DReader::getSceneSkyBoxBrush();
    }
    if (background) {
        camera->setBackgroundBrush(background);
    }
}

fw::Node* UserCameraReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    // The cast is not checked: the table has to be one laid out as buildOptionsFromXml() writes
    // it.
    const auto* options = reinterpret_cast<const UserCameraOptionsTable*>(table);
    const fw::Size window = fw::Director::getInstance()->getWinSize();
    // A window of 960 by 640 gives 1.5; the test avoids dividing by zero before the window has a
    // size.
    const float aspect = window.height > 0.0f ? window.width / window.height : 1.0f;
    fw::Camera* camera =
        options ? fw::Camera::createPerspective(options->fov(), aspect, options->near_clip(), options->far_clip())
                : fw::Camera::createPerspective(60.0f, aspect, 1.0f, 1000.0f);
    if (camera) {
        applyBinaryOptions(camera, table);
    }
    return camera;
}

} // namespace atelier

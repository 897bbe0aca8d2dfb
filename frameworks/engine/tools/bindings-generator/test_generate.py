#!/usr/bin/env python3
"""The generator's answers to binding tables: a malformed table names its file
and line and writes nothing; a well-formed one yields the named functions."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402

HEAD = "include base/Ref.h\nopaque Secret\nclass Ref\n"


class GeneratorTest(unittest.TestCase):
    def run_tables(self, *texts, options=("--module", "fw")):
        """(exit status, stderr text, generated files) for the tables."""
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for i, text in enumerate(texts):
                path = os.path.join(folder, f"group{i}.txt")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                paths.append(path)
            out = os.path.join(folder, "out")
            err_path = os.path.join(folder, "stderr")
            saved = sys.stderr
            with open(err_path, "w", encoding="utf-8") as err:
                sys.stderr = err
                try:
                    status = generate.main(list(options) + ["--out", out] + paths)
                finally:
                    sys.stderr = saved
            with open(err_path, encoding="utf-8") as err:
                message = err.read()
            files = {}
            if os.path.isdir(out):
                for name in os.listdir(out):
                    with open(os.path.join(out, name), encoding="utf-8") as f:
                        files[name] = f.read()
            return status, message, files

    def test_malformed_rows_name_their_line_and_write_nothing(self):
        cases = [
            ("getX () -> Vec9", "unknown result word 'Vec9'"),
            ("setX (Vec9) -> void", "unknown argument word 'Vec9'"),
            ("getX ()", "has no '-> result'"),
            ("getX (int -> int", "not closed"),
            ("getX (int [, int) -> int", "'[...]' tail"),
            ("getX (int [, int] [, int]) -> int", "at most one"),
            ("getX () -> int\ngetX () -> int", "listed twice"),
            ("new static ()", "'new' takes only its forms"),
            ("new (int) | (bool)", "differ in their argument counts"),
            ("getX () -> int colour=red", "unknown option"),
            ("getX (ui.Widget) -> void", "no namespace known for module 'ui'"),
            ("getX () -> int call=y($3)", "$3"),
            ("getX int -> int", "a method row is"),
            ('getX () -> int pending="soon', "quote is not closed"),
            ('getX (int) -> int guard="$1 > 0"', "$1"),
            ('new (int) guard="$0 > 0"', "constructor takes no guard"),
            ('getX static (int) -> int guard="$self != nullptr"', "no $self"),
            ("getX () -> Vec9 | (int) -> int", "unknown result word 'Vec9'"),
            ("new () -> int | (int)", "no result of its own"),
            ("getX () -> int keepalive=self", "needs an object result"),
            ("getX static () -> fw.Ref keepalive=self", "member rows only"),
            ('setX (int) -> void nilwhen="$0 < 0"', "rows that push a result"),
            ('getX (int) -> int nilwhen="$1 < 0"', "$1"),
            ("getX (int) -> int overload", "constructors only"),
            ("new (int) | () overload=yes", "'overload' takes no value"),
            ('new (int) | (bool) overload guard="$self != nullptr"', "no $self"),
        ]
        for row, expected in cases:
            with self.subTest(row=row):
                status, message, files = self.run_tables(HEAD + row + "\n")
                self.assertEqual(status, 1)
                self.assertIn("group0.txt:", message)
                self.assertIn(expected, message)
                self.assertEqual(files, {})

    def test_file_level_mistakes(self):
        cases = [
            ("getX () -> int\n", "outside a class"),
            ("class Node : Nowhere\n", "not bound in this module"),
            (HEAD + "class Ref\n", "also defined"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                status, message, _ = self.run_tables(text)
                self.assertEqual(status, 1)
                self.assertIn(expected, message)

    def test_a_pending_row_is_listed_but_not_bound(self):
        status, message, files = self.run_tables(HEAD + 'later (Vec9) -> Vec9 pending="not there yet"\n')
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        self.assertNotIn("lua_fw_Ref_later", source)
        self.assertIn('"lua_fw_Ref_later", nullptr', files["lua_fw_manifest.cpp"])
        self.assertIn('"not there yet"', files["lua_fw_manifest.cpp"])

    def test_a_guard_refuses_like_a_failed_conversion(self):
        rows = 'pop (int) -> void guard="$self->depth($0) > 1"\nshow (int) | () -> void guard="$0 != 0"\n'
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        pop = source[source.index("int lua_fw_Ref_pop(") :]
        # One form: the guard joins the flag, so a refusal is the invalid-arguments text.
        self.assertLess(pop.index("ok = ok && (self.get()->depth(a0) > 1);"), pop.index("self->pop(a0)"))
        self.assertIn('invalidArguments(L, "lua_fw_Ref_pop")', pop)
        show = source[source.index("int lua_fw_Ref_show(") :]
        show = show[: show.index("\n}\n")]
        # Overloads: only the trial holding $0 is guarded; the other runs as it is.
        self.assertIn("(a0 != 0)", show)
        self.assertEqual(show.count("!= 0"), 1)

    def test_a_guard_on_a_row_without_arguments_still_refuses(self):
        status, message, files = self.run_tables(HEAD + 'peek () -> int guard="$self->ready()"\n')
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        peek = source[source.index("int lua_fw_Ref_peek(") :]
        self.assertLess(peek.index("ok = ok && (self.get()->ready());"), peek.index("self->peek()"))
        self.assertIn('invalidArguments(L, "lua_fw_Ref_peek")', peek)

    def test_overloaded_constructor_forms_are_tried_in_order(self):
        rows = 'new (fw.Ref) | (bool) | () overload guard="$0 != nullptr"\n'
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        new = source[source.index("int lua_fw_Ref_constructor(") :]
        new = new[: new.index("\n}\n")]
        # Both one-argument forms are tried, the object form first, each
        # refusing a null; none matching ends with the count of the last form.
        self.assertEqual(new.count("if (argc == 1) {"), 2)
        self.assertLess(new.index("fw::Ref*"), new.index("bool a0"))
        self.assertEqual(new.count("(a0 != nullptr)"), 2)
        self.assertNotIn("invalidArguments", new)
        self.assertIn("wrongCount(L, display, argc, 0,", new)

    def test_a_nil_condition_answers_nil_without_the_call(self):
        rows = 'area () -> Rect nilwhen="!$self->placed()"\nat (int) | () -> int nilwhen="$0 < 0"\n'
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        area = source[source.index("int lua_fw_Ref_area(") :]
        self.assertLess(area.index("if (!self.get()->placed()) {"), area.index("lua_pushnil(L);"))
        self.assertLess(area.index("lua_pushnil(L);"), area.index("self->area()"))
        at = source[source.index("int lua_fw_Ref_at(") :]
        at = at[: at.index("\n}\n")]
        # Only the trial holding $0 tests it.
        self.assertEqual(at.count("lua_pushnil(L);"), 1)
        self.assertIn("if (a0 < 0) {", at)

    def test_forms_with_results_of_their_own(self):
        rows = 'find () -> string | (string [, bool]) -> fw.Ref keepalive=self guard="$1 || true"\n'
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        find = source[source.index("int lua_fw_Ref_find(") :]
        find = find[: find.index("\n}\n")]
        self.assertIn("fw::luabind::pushString(L, self->find());", find)
        self.assertIn('pushObject<fw::Ref>(L, "fw.Ref", self->find(a0));', find)
        # Only an object result is tied to the object it came from.
        self.assertEqual(find.count("keepAlive(L, -1, 1);"), 2)
        self.assertIn("(a1 || true)", find)

    def test_a_material_record_and_a_handle_without_a_lua_type(self):
        rows = "setMaterial (PhysicsMaterial) -> void\ngetMaterial () -> PhysicsMaterial\ngetHandle () -> nil\n"
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        self.assertIn("luaval_to_physics_material(L, 2, &a0, display)", source)
        self.assertIn("physics_material_to_luaval(L, self->getMaterial());", source)
        handle = source[source.index("int lua_fw_Ref_getHandle(") :]
        handle = handle[: handle.index("\n}\n")]
        self.assertIn("(void)self->getHandle();", handle)
        self.assertIn("lua_pushnil(L);", handle)

    def test_a_contact_record_is_pushed_from_its_pointer(self):
        status, message, files = self.run_tables(HEAD + "getContactData () -> PhysicsContactData\n")
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        self.assertIn("physics_contactdata_to_luaval(L, self->getContactData());", source)
        # Results only: no script value converts into the record.
        status, message, _ = self.run_tables(HEAD + "setContactData (PhysicsContactData) -> void\n")
        self.assertNotEqual(status, 0)

    def test_a_vertex_attribute_is_pushed_as_a_table_and_never_read(self):
        status, message, files = self.run_tables(HEAD + "getAttrib (int) -> MeshVertexAttrib\n")
        self.assertEqual(status, 0, message)
        self.assertIn("vertexattrib_to_luaval(L, self->getAttrib(a0));", files["lua_fw_group0_auto.cpp"])
        status, message, _ = self.run_tables(HEAD + "setAttrib (MeshVertexAttrib) -> void\n")
        self.assertNotEqual(status, 0)

    def test_a_map_of_named_objects_is_pushed_as_a_table_and_never_read(self):
        status, message, files = self.run_tables(HEAD + "getRefs () -> Map<string, fw.Ref>\n")
        self.assertEqual(status, 0, message)
        self.assertIn("fwmap_string_key_to_luaval(L, self->getRefs());", files["lua_fw_group0_auto.cpp"])
        status, message, _ = self.run_tables(HEAD + "setRefs (Map<string, fw.Ref>) -> void\n")
        self.assertNotEqual(status, 0)
        status, message, _ = self.run_tables(HEAD + "getRefs () -> Map<int, fw.Ref>\n")
        self.assertIn("unknown result word", message)

    def test_a_string_map_argument_and_a_map_of_objects_result(self):
        rows = "addGroup (string, string map) -> void\ngetChildrenByName () -> Map<string, fw.Ref>\n"
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        self.assertIn("luaval_to_std_map_string_string(L, 3, &a1, display)", source)
        self.assertIn("std::map<std::string, std::string>(a1.begin(), a1.end())", source)
        self.assertIn("fwmap_string_key_to_luaval(L, self->getChildrenByName());", source)
        # Results only: no script value converts into the map of objects.
        status, message, _ = self.run_tables(HEAD + "setChildren (Map<string, fw.Ref>) -> void\n")
        self.assertNotEqual(status, 0)

    def test_a_free_function_named_bare_takes_the_arguments_given(self):
        rows = "make static (int [, float]) -> int call=::fw::test::makeWithOwnDefaults\n"
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        self.assertIn("::fw::test::makeWithOwnDefaults(a0)", source)
        self.assertIn("::fw::test::makeWithOwnDefaults(a0, static_cast<float>(a1))", source)

    def test_navigation_records(self):
        rows = "create static (NavMeshAgentParameters) -> fw.Ref\ngetLink () -> OffMeshLinkData\n"
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        self.assertIn("fw::NavMeshAgentParameters a0", source)
        self.assertIn("luaval_to_navmeshagentparam(L, 2, &a0, display)", source)
        self.assertIn("offmeshlinkdata_to_luaval(L, self->getLink());", source)

    def test_an_animation_range_crosses_as_a_table_both_ways(self):
        rows = "addRange (AnimationInfo) -> void\ngetRange (string) -> AnimationInfo\n"
        status, message, files = self.run_tables(HEAD + rows)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        self.assertIn("atelier::timeline::AnimationInfo a0{};", source)
        self.assertIn("luaval_to_animationInfo(L, 2, &a0, display)", source)
        self.assertIn("animationInfo_to_luaval(L, self->getRange(a0));", source)

    def test_a_live_condition_guards_every_member_call_of_an_accepted_count(self):
        table = 'class Store live="$self == Store::current()"\nget (string [, int]) -> int\nmake static () -> fw.Store\n'
        status, message, files = self.run_tables(HEAD + table)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]
        get = source[source.index("int lua_fw_Store_get(") :]
        self.assertLess(get.index("if ((argc == 1 || argc == 2) && !(self.get() == Store::current())) {"),
                        get.index("luaval_to_std_string"))
        self.assertIn('return fw::luabind::staleSelf(L, "lua_fw_Store_get");', get)
        make = source[source.index("int lua_fw_Store_make(") :]
        self.assertNotIn("staleSelf", make[: make.index("\n}\n")])

    def test_names_and_registration_order(self):
        node = "include 2d/Node.h\nclass Node : Ref\nendToLua=end () -> void\nnew ()\n"
        status, message, files = self.run_tables(node, HEAD + "getId=getID () -> int\n")
        self.assertEqual(status, 0, message)
        group = files["lua_fw_group0_auto.cpp"]
        self.assertIn('"fw.Node:end"', group)
        self.assertIn("int lua_fw_Node_end(lua_State* L)", group)
        self.assertIn("int lua_fw_Node_constructor(lua_State* L)", group)
        # "new" is registered first whatever its row's place.
        self.assertLess(group.index('{"new", lua_fw_Node_constructor}'), group.index('{"endToLua", lua_fw_Node_end}'))
        self.assertIn('"fw.Ref:getID"', files["lua_fw_group1_auto.cpp"])
        module = files["lua_fw_auto.cpp"]
        self.assertLess(module.index("lua_register_fw_Ref(L)"), module.index("lua_register_fw_Node(L)"))

    def test_a_named_part_of_a_module_keeps_the_lua_names_of_the_module(self):
        table = "namespace fw::experimental\nclass Profile\nnew ()\nclass Engine\nplay static (string [, fwexp.Profile]) -> int\n"
        status, message, files = self.run_tables(table, options=("--module", "fwexp", "--name", "fw_audio"))
        self.assertEqual(status, 0, message)
        group = files["lua_fw_audio_group0_auto.cpp"]
        self.assertIn("int lua_fw_audio_Engine_play(lua_State* L)", group)
        self.assertIn('"fwexp.Engine:play"', group)
        self.assertIn('invalidArguments(L, "lua_fw_audio_Engine_play")', group)
        self.assertIn('luaval_to_object<fw::experimental::Profile>(L, 3, "fwexp.Profile"', group)
        self.assertIn('registerClass<fw::experimental::Profile>(L, "Profile", "fwexp.Profile"', group)
        module = files["lua_fw_audio_auto.cpp"]
        self.assertIn("int register_all_fw_audio(lua_State* L)", module)
        self.assertIn('tolua_module(L, "fwexp", 0);', module)
        self.assertIn('Manifest manifest{"fwexp", "fw_audio", register_all_fw_audio', files["lua_fw_audio_manifest.cpp"])
        status, message, _ = self.run_tables(table, options=("--module", "fwexp", "--name", "fw-audio"))
        self.assertEqual(status, 1)
        self.assertIn("not an identifier", message)

    def test_a_global_module_registers_its_classes_under_their_bare_names(self):
        table = (
            "include Bridge.h\nnamespace\nclass Bridge : fw.Ref type=::Bridge\nnew ()\n"
            "getInstance static () -> zq.Bridge\nopenUrl (string) -> void\n"
            "class Child : Bridge type=::Child\n"
        )
        status, message, files = self.run_tables(table, options=("--module", "zq", "--name", "zq_bridge", "--global"))
        self.assertEqual(status, 0, message)
        group = files["lua_zq_bridge_group0_auto.cpp"]
        self.assertIn('"Bridge:openUrl"', group)
        self.assertIn('"Bridge:Bridge"', group)
        self.assertIn('invalidArguments(L, "lua_zq_bridge_Bridge_openUrl")', group)
        self.assertIn('self<::Bridge>(L, "Bridge", "lua_zq_bridge_Bridge_openUrl")', group)
        self.assertIn('pushObject<::Bridge>(L, "Bridge", ::Bridge::getInstance())', group)
        self.assertIn('pushNew(L, new (std::nothrow) ::Bridge(), "Bridge")', group)
        self.assertIn('registerClass<::Bridge>(L, "Bridge", "Bridge", "fw.Ref"', group)
        self.assertIn('registerClass<::Child>(L, "Child", "Child", "Bridge"', group)
        module = files["lua_zq_bridge_auto.cpp"]
        self.assertNotIn('tolua_module(L, "zq"', module)
        self.assertLess(module.index("lua_register_zq_bridge_Bridge(L)"), module.index("lua_register_zq_bridge_Child(L)"))
        self.assertEqual(module.count("tolua_endmodule(L);"), 1)
        self.assertIn('{"Bridge", "Bridge", "fw.Ref"', files["lua_zq_bridge_manifest.cpp"])

    def test_a_named_part_derives_from_classes_another_part_registers(self):
        table = "class Cube : Texture2D\nnew ()\nclass Box\n"
        part = ("--module", "fw", "--name", "fw_3d")
        for texts in ((table,), ("register Cube : Texture2D\nregister Box\n", table)):
            with self.subTest(listed=len(texts) > 1):
                status, message, files = self.run_tables(*texts, options=part)
                self.assertEqual(status, 0, message)
                self.assertIn('registerClass<fw::Cube>(L, "Cube", "fw.Cube", "fw.Texture2D"',
                              files["lua_fw_3d_group%d_auto.cpp" % (len(texts) - 1)])
                self.assertNotIn("lua_register_fw_3d_Texture2D", files["lua_fw_3d_auto.cpp"])
        # The whole module, or a base the part lists after its class, still needs its base first.
        self.assertIn("not bound in this module", self.run_tables(table)[1])
        status, message, _ = self.run_tables("register Cube : Texture2D\nregister Texture2D\n", table, options=part)
        self.assertIn("before its base", message)

    def test_a_part_may_name_a_base_that_another_part_of_its_module_registers(self):
        table = "include renderer/TextureAtlas.h\nclass TextureAtlas : Ref\ngetCapacity () -> ssize_t\n"
        for listing in ((), ("register TextureAtlas : Ref\n",)):
            with self.subTest(listing=listing):
                status, message, files = self.run_tables(table, *listing, options=("--module", "fw", "--name", "fw_atlas"))
                self.assertEqual(status, 0, message)
                self.assertIn('"TextureAtlas", "fw.TextureAtlas", "fw.Ref"', files["lua_fw_atlas_group0_auto.cpp"])
                # The whole module must bind every base it names.
                status, message, _ = self.run_tables(table, *listing)
                self.assertEqual(status, 1)
                self.assertIn("base fw.Ref", message)

    ORDER = "register Ref\nregister Node : Ref\nregister Layer : Node\n"

    def test_a_listed_order_places_table_classes_and_registers_the_rest_bare(self):
        node = "include 2d/Node.h\nclass Node : Ref\nnew ()\n"
        status, message, files = self.run_tables(self.ORDER, node, HEAD)
        self.assertEqual(status, 0, message)
        module = files["lua_fw_auto.cpp"]
        calls = [module.index(f"lua_register_fw_{c}(L)") for c in ("Ref", "Node", "Layer")]
        self.assertEqual(calls, sorted(calls))
        bare = files["lua_fw_group0_auto.cpp"]
        # No header: the name the compiler gives fw::Layer, written out.
        self.assertIn('registerClassNamed(L, "Layer", "fw.Layer", "fw.Node", "N2fw5LayerE", nullptr, nullptr, 0)', bare)
        self.assertNotIn("lua_register_fw_Node(", bare)
        manifest = files["lua_fw_manifest.cpp"]
        self.assertIn('"N2fw5LayerE", lua_register_fw_Layer, nullptr, 0, true}', manifest)
        self.assertIn("typeid(fw::Node).name(), lua_register_fw_Node, Node_methods, 1, false}", manifest)

    def test_order_mistakes(self):
        cases = [
            ((self.ORDER + "register Node : Ref\n",), "listed twice"),
            (("register Node : Ref\nregister Ref\n",), "before its base"),
            ((self.ORDER, "include 2d/Node.h\nclass Node : Layer\n"), "lists fw.Ref"),
            ((self.ORDER, "class Sprite : Node\n"), "not in the registration order"),
            ((self.ORDER, "register Ref\n"), "also listed"),
            ((self.ORDER + "class Ref\n",), "separate files"),
            (("class Data absent=\"later\"\nnew ()\n",), "its rows are pending"),
        ]
        for texts, expected in cases:
            with self.subTest(texts=texts):
                status, message, files = self.run_tables(*texts)
                self.assertEqual(status, 1)
                self.assertIn(expected, message)
                self.assertEqual(files, {})

    def test_an_absent_class_is_registered_bare_with_its_rows_pending(self):
        status, message, files = self.run_tables(HEAD + 'class Data absent="later"\nnew () pending="later"\n')
        self.assertEqual(status, 0, message)
        self.assertIn('"N2fw4DataE", nullptr, nullptr, 0)', files["lua_fw_group0_auto.cpp"])
        self.assertNotIn("fw::Data", files["lua_fw_manifest.cpp"])

    OLDER = (
        "include 2d/text/Label.h\nclass Label : Ref style=older\nnew ()\nsetText (string) -> void\n"
        "setBlend (BlendFunc) -> void raise\nshow ([bool]) -> void\nmove (int) | (int, int) -> void\n"
        "make static () | (string, string [, float]) -> fw.Label\n"
    )

    def test_the_older_style_returns_nothing_and_ends_quietly(self):
        status, message, files = self.run_tables(HEAD + self.OLDER)
        self.assertEqual(status, 0, message)
        source = files["lua_fw_group0_auto.cpp"]

        def body(name):
            text = source[source.index(f"int lua_fw_Label_{name}(") :]
            return text[: text.index("\n}\n")]

        # No result: no value; a failed conversion: no error and no value.
        set_text = body("setText")
        self.assertIn("self->setText(a0);\n                return 0;", set_text)
        self.assertNotIn("lua_settop", set_text)
        self.assertNotIn("invalidArguments", set_text)
        self.assertIn("return 0; // the older bindings end quietly", set_text)
        # Unless the row raises.
        self.assertIn('invalidArguments(L, "lua_fw_Label_setBlend")', body("setBlend"))
        # An overloaded member ends with its count's form; its count text
        # names the smallest count it takes.
        move = body("move")
        self.assertEqual(move.count("return 0; // the older bindings end quietly"), 2)
        self.assertIn("wrongCount(L, display, argc, 1, fw::luabind::kMemberEnd)", move)
        # An overloaded static goes on to the wrong-count text.
        make = body("make")
        self.assertNotIn("quietly", make)
        self.assertIn("wrongCount(L, display, argc, 2, fw::luabind::kStaticOverloadEnd)", make)
        self.assertIn('"fw.Label:new"', source)
        # Classes of the ordinary style keep their texts.
        self.assertIn('invalidArguments(L, "lua_fw_Ref_', self.run_tables(HEAD + "setX (int) -> void\n")[2][
            "lua_fw_group0_auto.cpp"])

    def test_a_class_registered_outside_the_order_is_in_the_manifest_only(self):
        older = self.OLDER.replace("style=older", 'style=older outside="with the older classes"')
        status, message, files = self.run_tables(self.ORDER, HEAD, older)
        self.assertEqual(status, 0, message)
        self.assertNotIn("lua_register_fw_Label(L)", files["lua_fw_auto.cpp"])
        self.assertIn("int lua_register_fw_Label(lua_State* L);", files["lua_fw_group2_auto.hpp"])
        manifest = files["lua_fw_manifest.cpp"]
        self.assertLess(manifest.index("lua_register_fw_Layer, nullptr"),
                        manifest.index("lua_register_fw_Label, Label_methods"))
        cases = [
            ((self.ORDER + "register Label : Ref\n", HEAD, older), "registered outside the order"),
            ((self.ORDER, HEAD, older.replace("Label : Ref", "Label : Sprite")), "not in the registration order"),
            ((HEAD + "setX (int) -> void raise\n",), "'raise' is for classes of style=older"),
            ((HEAD + "setX (int) -> void raise=yes\n",), "takes no value"),
            ((HEAD + "class Label style=newer\n",), "the only style is 'older'"),
            ((HEAD + 'class Label outside=""\n',), "needs the reason"),
        ]
        for texts, expected in cases:
            with self.subTest(texts=texts):
                status, message, files = self.run_tables(*texts)
                self.assertEqual(status, 1)
                self.assertIn(expected, message)


if __name__ == "__main__":
    unittest.main(verbosity=2)

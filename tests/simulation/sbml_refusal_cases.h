// SBML documents for the converter's tests: a small document in the editor's form, and every refusal
// the converter makes, each with the longest words it can give, the document that gives it and the
// line it names. The editor's tests show the same refusals on the status line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sbml_cases {

const char *const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
    "<model id=\"m\">\n"
    "<listOfCompartments>\n<compartment id=\"default\" size=\"1\" units=\"volume\">\n</compartment>\n"
    "</listOfCompartments>\n"
    "<listOfSpecies>\n"
    "<species id=\"s1\" name=\"A\" compartment=\"default\">\n</species>\n"
    "<species id=\"s2\" name=\"B\" compartment=\"default\">\n</species>\n"
    "<species id=\"s3\" name=\"E\" compartment=\"default\">\n</species>\n"
    "<species id=\"s4\" name=\"I\" compartment=\"default\">\n</species>\n"
    "<species id=\"s5\" compartment=\"default\">\n</species>\n"
    "</listOfSpecies>\n";
const char *const kTail = "</model>\n</sbml>\n";
const char *const kInhibitorOfS4 = "<speciesReference species=\"s4\" sboTerm=\"SBO:0000020\" />\n";

inline std::string ref(const char *species, const char *extra = "") {
  return std::string("<speciesReference species=\"") + species + "\"" + extra + ">\n</speciesReference>\n";
}

inline std::string reaction(const std::string &reactants, const std::string &products,
                            const std::string &rest) {
  return "<reaction id=\"re1\" reversible=\"false\">\n<listOfReactants>\n" + reactants +
         "</listOfReactants>\n<listOfProducts>\n" + products + "</listOfProducts>\n" + rest + "</reaction>\n";
}

inline std::string document(const std::string &reactions) {
  return std::string(kHead) + "<listOfReactions>\n" + reactions + "</listOfReactions>\n" + kTail;
}

// A fixture of the simulation tests' data folder.
inline std::string fixture(const std::string &name) {
  std::ifstream in(std::string(TESTS_DIR) + "/simulation/data/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The line of the first occurrence of marker, counted from 1; 0 when there is none.
inline int line_of(const std::string &text, const std::string &marker) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The line of the nth occurrence (from 1) of marker; 0 when there are fewer.
inline int line_of(const std::string &text, const std::string &marker, int nth) {
  std::size_t at = std::string::npos;
  for (int i = 0; i < nth; ++i) {
    at = text.find(marker, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return 0;
  }
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The document with the blank lines given before its content: after its XML declaration, which
// nothing may come before.
inline std::string with_lines_before(const std::string &sbml, const std::string &lines) {
  const std::size_t first_line = sbml.find('\n');
  const bool declared = sbml.rfind("<?xml ", 0) == 0 && sbml.rfind("?>", first_line) != std::string::npos;
  return std::string(sbml).insert(declared ? first_line + 1 : 0, lines);
}

// A refusal: what it names, the document that gives it, the line it names (0 for none), the words
// after the line, and the room given for the reaction model.
struct Refusal {
  const char *what;
  std::string sbml;
  int line;
  std::string reason;
  std::uint32_t room;
};

constexpr std::uint32_t kRoom = 1 << 20;

// A model whose notes hold XHTML as public models write it: the paragraph's text goes on after an
// element inside it, which the converter cannot take.
inline std::string model_with_notes(const std::string &xhtml) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
         "<model id=\"published\" name=\"A published model\">\n<notes>\n"
         "<body xmlns=\"http://www.w3.org/1999/xhtml\">\n" +
         xhtml +
         "\n</body>\n</notes>\n<listOfCompartments>\n<compartment id=\"cell\" size=\"1\"/>\n"
         "</listOfCompartments>\n</model>\n</sbml>\n";
}

// The ways the notes of public models hold free text after an element, each as one of them does.
struct NotesText {
  const char *what;
  std::string sbml;
  int line;  // the line of the text
};

inline std::vector<NotesText> notes_with_text() {
  auto notes = [](const char *what, const std::string &xhtml, const char *text) {
    const std::string sbml = model_with_notes(xhtml);
    return NotesText{what, sbml, line_of(sbml, text)};
  };
  return {
      notes("text after an italic name", "<p>Glycolysis in <i>S. cerevisiae</i> cells.</p>", "</i> cells"),
      notes("text after a link",
            "<p>As published in\n<a href=\"http://example.org/article\">the article</a>, figure 2.</p>",
            "</a>, figure"),
      notes("text after a subscript in a list item", "<ul>\n<li>k<sub>1</sub> = 0.5 per second</li>\n</ul>",
            "</sub> ="),
      notes("text after a paragraph in a division", "<div>\n<p>Curated.</p>\nReviewed later.\n</div>",
            "Reviewed"),
      notes("text after bold words of a table cell",
            "<table>\n<tr><td><b>Note:</b> values in mM</td></tr>\n</table>", "</b> values"),
  };
}

// Sixteen enzymes of a reaction with eight substrates, all of names of 2,000 characters: the model
// written is many times larger than the document (a room of the document's size refuses it; the
// editor's room grows).
inline std::string wide_model() {
  std::string wide = "<model id=\"m\">\n<listOfSpecies>\n";
  std::string substrates, enzymes;
  for (int i = 0; i < 17; ++i) {
    const std::string id = "w" + std::to_string(i);
    wide += "<species id=\"" + id + "\" name=\"" + std::string(2000, static_cast<char>('a' + i)) +
            "\">\n</species>\n";
    if (i == 16) continue;
    if (i < 8) substrates += "<speciesReference species=\"" + id + "\"/>\n";
    enzymes += "<speciesReference species=\"" + id + "\"/>\n";
  }
  return wide + "</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n" + substrates +
         "</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"w16\"/>\n</listOfProducts>\n"
         "<listOfModifiers>\n" +
         enzymes + "</listOfModifiers>\n</reaction>\n</listOfReactions>\n</model>\n";
}

inline std::vector<Refusal> every_refusal() {
  const std::string a_to_b = ref("s1");
  const std::string b_made = ref("s2");
  // A species list as other tools write it: every species an empty element, a kinetic law per reaction.
  const std::string foreign =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
      "<model id=\"foreign\">\n<listOfCompartments>\n<compartment id=\"cell\" size=\"1\"/>\n"
      "</listOfCompartments>\n<listOfSpecies>\n"
      "<species id=\"x\" compartment=\"cell\" initialConcentration=\"1\"/>\n"
      "<species id=\"y\" compartment=\"cell\" initialConcentration=\"0\"/>\n"
      "</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r\">\n"
      "<listOfReactants>\n<speciesReference species=\"x\"/>\n</listOfReactants>\n"
      "<listOfProducts>\n<speciesReference species=\"y\"/>\n</listOfProducts>\n"
      "<kineticLaw>\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><ci>x</ci></math>\n</kineticLaw>\n"
      "</reaction>\n</listOfReactions>\n</model>\n</sbml>\n";
  // The same with closed species: the kinetic law is then the first construct refused.
  std::string closed_species = foreign;
  for (const char *id : {"x", "y"}) {
    const std::string tag = std::string("<species id=\"") + id + "\"";
    const std::size_t at = closed_species.find("/>\n", closed_species.find(tag));
    closed_species.replace(at, 3, ">\n<annotation>\n</annotation>\n</species>\n");
  }
  const std::string with_kinetic_law = document(reaction(a_to_b, b_made, "<kineticLaw>\n</kineticLaw>\n"));
  // Names cut at the most bytes a construct's words may take: ASCII, and UTF-8 cut between characters.
  const std::string long_after_products = document(
      reaction(a_to_b, b_made,
               "<celldesigner:extension xmlns:celldesigner=\"http://www.sbml.org/2001/ns/celldesigner\">\n"
               "</celldesigner:extension>\n"));
  const std::string greek_after_products = document(
      reaction(a_to_b, b_made, "<\xce\xb1\xce\xb1\xce\xb1\xce\xb1\xce\xb1\xce\xb1\xce\xb1\xce\xb1>\n</x>\n"));
  const std::string text_in_model = "<model id=\"m\">\nstray text\n</model>\n";
  const std::string text_after_products = document(reaction(a_to_b, b_made, "and more\n"));
  const std::string text_in_list =
      std::string(kHead).replace(std::string(kHead).find("</listOfSpecies>"), 0, "stray\n") + kTail;
  const std::string text_in_annotation =
      std::string(kHead) +
      "<annotation>\n<x:note xmlns:x=\"urn:example\">a <x:b>b</x:b> c</x:note>\n"
      "</annotation>\n" +
      kTail;
  const std::string notes_in_reference = document(
      reaction(a_to_b,
               "<speciesReference species=\"s2\">\n<notes>\n<p xmlns=\"http://www.w3.org/1999/xhtml\">"
               "made <b>fast</b> here</p>\n</notes>\n</speciesReference>\n",
               ""));
  const std::string text_in_reference_list = document(reaction(a_to_b, b_made + "<b>\n</b> stray\n", ""));
  const std::string bad_close =
      std::string(kHead).replace(std::string(kHead).find("</listOfSpecies>"), 16, "</listOfSpecies extra>") +
      kTail;
  const std::string notes_in_reactions = document("<notes>\n</notes>\n");
  const std::string annotation_in_species =
      std::string(kHead).replace(std::string(kHead).find("</listOfSpecies>"), 0, "<annotation/>\n") + kTail;
  const std::string ghost = document(reaction(ref("s9"), b_made, ""));
  const std::string unended = std::string(kHead) + "<listOfReactions>\n<reaction id=\"r\">\n<listOfReac";
  const std::string modifiers_unended =
      std::string(kHead) + "<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n" + a_to_b +
      "</listOfReactants>\n<listOfProducts>\n" + b_made +
      "</listOfProducts>\n<listOfModifiers>\n</listOfModifiers>\n</reactionX>\n";
  const std::string unclosed_quote = "<model id=\"m>\n</model>\n";
  // One more reference than a list holds: modifiers, and the reactants and products of a reaction
  // statement.
  auto references = [](int n) {
    std::string refs;
    for (int i = 0; i < n; ++i) refs += "<speciesReference species=\"s1\"/>\n";
    return refs;
  };
  const std::string too_many_refs =
      document(reaction(a_to_b, b_made, "<listOfModifiers>\n" + references(17) + "</listOfModifiers>\n"));
  const std::string nine_reactants = document(reaction(references(9), b_made, ""));
  const std::string nine_products = document(reaction(a_to_b, references(9), ""));
  // One reaction statement or inhibition more than the import holds.
  std::string reactions;
  for (int i = 0; i < 4087; ++i) reactions += reaction(a_to_b, b_made, "");
  const std::string too_many_reactions = document(reactions);
  // A catalyst and fifteen inhibitors make fifteen inhibitions of a reaction.
  std::string fifteen_inhibitors =
      "<listOfModifiers>\n<speciesReference species=\"s3\" sboTerm=\"SBO:0000460\"/>\n";
  for (int i = 0; i < 15; ++i)
    fifteen_inhibitors += "<speciesReference species=\"s4\" sboTerm=\"SBO:0000020\"/>\n";
  fifteen_inhibitors += "</listOfModifiers>\n";
  std::string inhibitions;
  for (int i = 0; i < 4096 / 15 + 1; ++i) inhibitions += reaction(a_to_b, b_made, fifteen_inhibitors);
  const std::string too_many_inhibitions = document(inhibitions);
  const std::string one_reaction = document(reaction(a_to_b, b_made, ""));
  const std::string annotated_reaction = document(reaction(a_to_b, b_made, "<annotation>\n</annotation>\n"));
  // One species more than the converter holds, each named apart from its id.
  std::string ids = "<model id=\"m\">\n<listOfSpecies>\n";
  for (int i = 1; i <= 2049; ++i)
    ids += "<species id=\"s" + std::to_string(i) + "\" name=\"n" + std::to_string(i) + "\">\n</species>\n";
  ids += "</listOfSpecies>\n</model>\n";
  const std::string long_name =
      "<model id=\"m\">\n<" + std::string(4097, 'x') + ">\n</" + std::string(4097, 'x') + ">\n</model>\n";
  // An element name from the file is quoted short.
  const std::string long_element =
      document("<" + std::string(40, 'n') + ">\n</" + std::string(40, 'n') + ">\n");
  const std::string no_compartment_end = "<model id=\"m\">\n<listOfCompartments>\n<compartment id=\"c\">\n";
  const std::string no_id = "<model id=\"m\">\n<listOfSpecies>\n<species name=\"x\">\n</species>\n";
  const std::string no_species = document(reaction("<speciesReference stoichiometry=\"1\"/>\n", b_made, ""));
  const std::string note_in_compartments = "<model id=\"m\">\n<listOfCompartments>\n<notes/>\n";
  const std::string wrong_list_end = "<model id=\"m\">\n<listOfSpecies>\n</listOfReactions>\n</model>\n";
  const std::string list_unended = "<model id=\"m\">\n<listOfSpecies>\n";
  const std::string list_end_unended = "<model id=\"m\">\n<listOfSpecies>\n</listOfSpecies";
  const std::string tag_unended = "<model id=\"m\">\n<listOfSpecies\n";
  const std::string no_name = "<model id=\"m\">\n<=\n</model>\n";
  const std::string no_name_in_list = "<model id=\"m\">\n<listOfSpecies>\n<=\"s\">\n";
  const std::string no_name_after_products = document(reaction(a_to_b, b_made, "<=>\n"));
  const std::string no_name_in_references = document(reaction("<\"s1\">\n", b_made, ""));
  const std::string wide = wide_model();
  // Names that a quoted name cannot carry, once their references are resolved.
  auto named_s1 = [&](const char *name) {
    std::string head = kHead;
    head.replace(head.find("name=\"A\""), 8, std::string("name=\"") + name + "\"");
    return head + "<listOfReactions>\n" + reaction(a_to_b, b_made, "") + "</listOfReactions>\n" + kTail;
  };
  const std::string quote_in_name = named_s1("say &quot;hi&quot;");
  const std::string line_feed_in_name = named_s1("two&#10;lines");
  const std::string empty_name = named_s1("");
  // The longest name the import reads, once it has written a backslash before each bracket, and one
  // byte more.
  const std::string too_long_name = named_s1(("[" + std::string(2045, 'n') + "]").c_str());
  // Model definitions of the package for composed models: after the model, which only uses one; before
  // a model that fails later; and after a model that fails before them.
  const std::string composed = fixture("sbml_composed_model.xml");
  const std::string comp = "xmlns:comp=\"http://www.sbml.org/sbml/level3/version1/comp/version1\"";
  const std::string definitions =
      "<comp:listOfModelDefinitions " + comp + ">\n<comp:modelDefinition id=\"inner\">\n<listOfReactions>\n" +
      reaction(a_to_b, b_made, "") +
      "</listOfReactions>\n</comp:modelDefinition>\n</comp:listOfModelDefinitions>\n";
  // The definitions in the sbml element, before the model or after it.
  auto with_definitions = [](std::string sbml, const std::string &what, bool first) {
    return sbml.insert(first ? sbml.find("<model") : sbml.rfind("</sbml>"), what);
  };
  const std::string definitions_first =
      with_definitions(document(reaction(a_to_b, b_made, "<kineticLaw/>\n")), definitions, true);
  const std::string definitions_last =
      with_definitions(document(reaction(a_to_b, b_made, "<kineticLaw/>\n")), definitions, false);
  const std::string external_definition =
      with_definitions(document(reaction(a_to_b, b_made, "")),
                       "<comp:listOfExternalModelDefinitions " + comp +
                           ">\n<!-- <comp:modelDefinition id=\"not\"> -->\n"
                           "<comp:externalModelDefinition comp:id=\"x\" comp:source=\"other.xml\"/>\n"
                           "</comp:listOfExternalModelDefinitions>\n",
                       false);
  // Models from which no reaction reaches the text.
  const std::string species_only = fixture("sbml_species_only.xml");
  const std::string empty_model = "<sbml>\n<model id=\"m\">\n</model>\n</sbml>\n";
  const std::string inhibitor_only = document(
      reaction(a_to_b, b_made, "<listOfModifiers>\n" + std::string(kInhibitorOfS4) + "</listOfModifiers>\n"));
  const std::string empty_modifiers =
      document(reaction(a_to_b, b_made, "<listOfModifiers>\n</listOfModifiers>\n"));
  const std::string no_products =
      document("<reaction id=\"r0\">\n<listOfReactants>\n" + a_to_b + "</listOfReactants>\n</reaction>\n");
  const std::string no_reactants = document("<reaction id=\"r0\">\n<listOfProducts>\n" + b_made +
                                            "</listOfProducts>\n</reaction>\n" + reaction("", b_made, ""));
  const std::string empty_reaction = document("<reaction id=\"r0\"/>\n");
  // An empty species element wherever it stands: the last of the list, and before a species whose
  // role it would take.
  std::string last_species_empty = kHead;
  last_species_empty.replace(last_species_empty.find("\">\n</species>\n</listOf"), 14, "\"/>\n");
  last_species_empty += "<listOfReactions>\n" + reaction(a_to_b, b_made, "") + "</listOfReactions>\n" + kTail;
  const std::string role_after_empty = fixture("sbml_role_after_empty_species.xml");

  // Markup never closed, each refused at its own line; a CDATA section is text wherever it stands.
  const std::string comment_unclosed = "<model id=\"m\">\n<listOfSpecies>\n<!-- old\n<species id=\"x\">\n";
  const std::string instruction_unclosed = "<?xml version=\"1.0\"\n<model id=\"m\">\n</model>\n";
  const std::string cdata_unclosed =
      std::string(kHead) + "<notes>\n<p><![CDATA[1 < 2\n</p>\n</notes>\n" + kTail;
  const std::string doctype_unclosed = "<!DOCTYPE sbml [\n<!ENTITY x \"y\">\n<model id=\"m\">\n</model>\n";
  // A declaration never closed, and text, however long each runs, where an element must stand.
  const std::string declaration_unclosed = "<model id=\"m\">\n<!" + std::string(5000, 'd') + "\n</model>\n";
  const std::string long_text = "<model id=\"m\">\n&amp;" + std::string(5000, 't') + "\n</model>\n";
  const std::string cdata_in_list =
      std::string(kHead).replace(std::string(kHead).find("</listOfSpecies>"), 0, "<![CDATA[\n]]>\n") + kTail;

  std::vector<Refusal> refusals = {
      {"a comment never closed", comment_unclosed, 3, "unclosed comment", kRoom},
      {"a processing instruction never closed", instruction_unclosed, 1, "unclosed <?...?>", kRoom},
      {"a CDATA section never closed", cdata_unclosed, line_of(cdata_unclosed, "<![CDATA["), "unclosed CDATA",
       kRoom},
      // The parser reads the document type on, and meets the model where its subset must go on.
      {"a document type never closed", doctype_unclosed, 3, "syntax error", kRoom},
      {"a declaration never closed in the model", declaration_unclosed, 2, "not well-formed", kRoom},
      {"long text beginning with '&' in the model", long_text, 2, "text in model", kRoom},
      {"a CDATA section in a list", cdata_in_list, line_of(cdata_in_list, "<![CDATA["), "text in a list",
       kRoom},
      {"self-closing species, the first one named", foreign, line_of(foreign, "<species id=\"x\""),
       "empty <species/>", kRoom},
      {"kinetic law where the modifier list must stand", with_kinetic_law,
       line_of(with_kinetic_law, "<kineticLaw"), "<kineticLaw>", kRoom},
      {"kinetic law of a foreign document with closed species", closed_species,
       line_of(closed_species, "<kineticLaw"), "<kineticLaw>", kRoom},
      {"another element where the modifier list must stand", annotated_reaction,
       line_of(annotated_reaction, "<annotation"), "<annotation>", kRoom},
      {"a long name where the modifier list must stand", long_after_products,
       line_of(long_after_products, "<celldesigner"), "<celldesigne...>", kRoom},
      {"a long UTF-8 name where the modifier list must stand", greek_after_products,
       line_of(greek_after_products, "<\xce\xb1"), "<\xce\xb1\xce\xb1\xce\xb1\xce\xb1\xce\xb1...>", kRoom},
      {"text in the model", text_in_model, 2, "text in model", kRoom},
      {"text after the products", text_after_products, line_of(text_after_products, "and more"),
       "text in reaction", kRoom},
      {"text in a list", text_in_list, line_of(text_in_list, "stray"), "text in a list", kRoom},
      {"text in an annotation, its name cut", text_in_annotation, line_of(text_in_annotation, "</x:b> c"),
       "text in annot...", kRoom},
      {"text in the notes of a species reference", notes_in_reference,
       line_of(notes_in_reference, "</b> here"), "text in notes", kRoom},
      {"text after an end tag in a reference list", text_in_reference_list,
       line_of(text_in_reference_list, "</b> stray"), "text in a list", kRoom},
      {"end of the document where a '<' must stand", list_unended, 3, "unexpected end", kRoom},
      {"required '>' missing", bad_close, line_of(bad_close, "</listOfSpecies"), "not well-formed", kRoom},
      {"end of the document where a '>' must stand", list_end_unended, 3, "unexpected end", kRoom},
      {"list closed by another end tag", wrong_list_end, 3, "wrong end tag", kRoom},
      {"start tag not ended", tag_unended, 2, "unexpected end", kRoom},
      {"no element name in the model", no_name, 2, "no element name", kRoom},
      {"no element name in a list", no_name_in_list, 3, "no element name", kRoom},
      {"no element name after the products", no_name_after_products, line_of(no_name_after_products, "<=>"),
       "no element name", kRoom},
      {"no element name in a reference list", no_name_in_references,
       line_of(no_name_in_references, "<\"s1\""), "no element name", kRoom},
      {"element a list does not accept", notes_in_reactions, line_of(notes_in_reactions, "<notes"), "<notes>",
       kRoom},
      {"element the species list does not accept", annotation_in_species,
       line_of(annotation_in_species, "<annotation"), "<annotation>", kRoom},
      {"element the compartment list does not accept", note_in_compartments, 3, "<notes>", kRoom},
      {"long element name", long_element, line_of(long_element, "<nnn"), "<" + std::string(11, 'n') + "...>",
       kRoom},
      {"compartment not ended", no_compartment_end, 4, "unexpected end", kRoom},
      {"reaction ended by another end tag", modifiers_unended, line_of(modifiers_unended, "</reactionX"),
       "wrong end tag", kRoom},
      {"species without an id", no_id, 3, "species, no 'id'", kRoom},
      {"reference without a species", no_species, line_of(no_species, "stoichiometry"), "no 'species'",
       kRoom},
      {"missing room", one_reaction, line_of(one_reaction, "</reaction"), "model too large", 270},
      {"a model larger than its document", wide, line_of(wide, "</reaction"), "model too large",
       static_cast<std::uint32_t>(wide.size())},
      {"reference to an undeclared species", ghost, line_of(ghost, "\"s9\""), "unknown species", kRoom},
      {"more modifiers than a list holds", too_many_refs, line_of(too_many_refs, "</listOfModifiers") - 1,
       "17th reference", kRoom},
      {"more reactants than a reaction statement holds", nine_reactants,
       line_of(nine_reactants, "</listOfReactants") - 1, "9th reactant", kRoom},
      {"more products than a reaction statement holds", nine_products,
       line_of(nine_products, "</listOfProducts") - 1, "9th product", kRoom},
      {"more reactions than the import holds", too_many_reactions,
       line_of(too_many_reactions, "<reaction ", 4087), "4087th reaction", kRoom},
      {"more inhibitions than the import holds", too_many_inhibitions,
       line_of(too_many_inhibitions, "<reaction ", 274), "4097 inhibitions", kRoom},
      {"end of the document inside a reaction", unended, line_of(unended, "<reaction ") + 1, "unexpected end",
       kRoom},
      // A '<' is no character of an attribute's value.
      {"unclosed quoted value", unclosed_quote, 2, "not well-formed", kRoom},
      {"more species than the converter holds", ids, line_of(ids, "\"s2049\""), "2049th species", kRoom},
      {"name longer than a token", long_name, 2, "over 4096 bytes", kRoom},
      {"species name with a double quote", quote_in_name, line_of(quote_in_name, "<species id=\"s1\""),
       "quote in name", kRoom},
      {"species name with a line feed", line_feed_in_name, line_of(line_feed_in_name, "<species id=\"s1\""),
       "newline in name", kRoom},
      {"no model element, where the document ends", "<sbml>\n</sbml>\n", 3, "no <model>", kRoom},
      {"no model element, the last line without a line feed", "<sbml>\n<notes/>\n</sbml>", 3, "no <model>",
       kRoom},
      {"empty species name", empty_name, line_of(empty_name, "<species id=\"s1\""), "empty name", kRoom},
      {"species name the import cannot take whole", too_long_name,
       line_of(too_long_name, "<species id=\"s1\""), "name too long", kRoom},
      {"reactions in a model definition", composed, line_of(composed, "<comp:modelDefinition"),
       "model definition", kRoom},
      {"model definitions before a model that fails later", definitions_first,
       line_of(definitions_first, "<comp:modelDefinition"), "model definition", kRoom},
      {"a model that fails before its definitions", definitions_last,
       line_of(definitions_last, "<kineticLaw"), "<kineticLaw>", kRoom},
      {"an external model definition after a whole model", external_definition,
       line_of(external_definition, "<comp:externalModelDefinition"), "model definition", kRoom},
      {"species that no reaction names", species_only, line_of(species_only, "<species "), "unused species",
       kRoom},
      {"a model without species or reactions", empty_model, 2, "empty model", kRoom},
      {"the only reaction has only an inhibitor", inhibitor_only, line_of(inhibitor_only, "<reaction "),
       "inhibitor only", kRoom},
      {"the only reaction has an empty modifier list", empty_modifiers,
       line_of(empty_modifiers, "<reaction "), "empty modifiers", kRoom},
      {"the only reaction has no products", no_products, line_of(no_products, "<reaction "), "no products",
       kRoom},
      {"no reaction has reactants", no_reactants, line_of(no_reactants, "<reaction "), "no reactants", kRoom},
      {"an empty reaction element", empty_reaction, line_of(empty_reaction, "<reaction "), "no reactants",
       kRoom},
      {"self-closing species, the last of the list", last_species_empty,
       line_of(last_species_empty, "<species id=\"s5\""), "empty <species/>", kRoom},
      {"self-closing species before a species with a role", role_after_empty,
       line_of(role_after_empty, "<species id=\"a\""), "empty <species/>", kRoom},
      {"no room at all", one_reaction, 0, "model too large", 0},
  };
  for (const NotesText &n : notes_with_text())
    refusals.push_back({n.what, n.sbml, n.line, "text in notes", kRoom});
  // Every keyword of the reaction-model language as a species name, the longest first.
  for (const char *keyword : {"duration", "display", "linked", "output", "excess", "input"}) {
    const std::string named = named_s1(keyword);
    refusals.push_back(
        {keyword, named, line_of(named, "<species id=\"s1\""), std::string("name '") + keyword + "'", kRoom});
  }
  return refusals;
}

}  // namespace sbml_cases

// The compartment of each node read: a compartment is as wide as its label makes it, in both native
// formats, whether its nodes come before the network is laid out or after.
#include <gtest/gtest.h>

#include <string>

#include "document/compart.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/node.h"
#include "label_support.h"

using label_test::StatusLog;

// A compartment written 20 units wide whose label is far wider, and nodes within the label's width,
// beyond it and below the compartment.
TEST(NativeCompartmentsRead, ANodeWithinTheWidthALabelGivesIsInItsCompartment) {
  const std::string label = "A compartment of a long name";
  const std::string text = "# Plexa: 1.2\n[N3 1 2 0 0\n[C1 8 0 0 20 100 4{" + label +
                           "}]\n[S2 0 60 50 0 7 9{in}-]\n[S3 0 2000 50 0 7 9{right}-]\n"
                           "[S4 0 5 500 0 7 9{below}-]\n]\n";
  const std::string xml =
      "<plexa:network nb_nodes=\"3\" nb_comp=\"1\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
      "\t<plexa:comp id=\"1\" type=\"8\" x=\"0\" y=\"0\" width=\"20\" height=\"100\" color=\"4\" label=\"" +
      label +
      "\" />\n"
      "\t<plexa:node id=\"2\" nb_arcs=\"0\" x=\"60\" y=\"50\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"in\" />\n"
      "\t<plexa:node id=\"3\" nb_arcs=\"0\" x=\"2000\" y=\"50\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"right\" />\n"
      "\t<plexa:node id=\"4\" nb_arcs=\"0\" x=\"5\" y=\"500\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"below\" />\n</plexa:network>\n";
  for (bool is_xml : {false, true}) {
    SCOPED_TRACE(is_xml ? "native XML" : "native text");
    StatusLog messages;
    bool whole = false;
    auto net = is_xml ? load_xml(xml.c_str(), &whole) : read_network_text(text.c_str(), &whole);
    ASSERT_TRUE(net);
    EXPECT_TRUE(whole);
    ASSERT_EQ(net->comp_count(), 1);
    ASSERT_EQ(net->node_count(), 3);
    Compart *compartment = net->compartments()[0];
    EXPECT_GT(compartment->width(), 60.f);
    EXPECT_LT(compartment->width(), 2000.f);
    EXPECT_EQ(net->nodes()[0]->compartment(), compartment);
    EXPECT_EQ(net->nodes()[1]->compartment(), nullptr);
    EXPECT_EQ(net->nodes()[2]->compartment(), nullptr);
  }
}

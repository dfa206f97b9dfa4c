// The steps and texts of the seven start aids.
#include <map>

#include "design/builder/guide/step_aid.h"

namespace guide {

namespace {

// Texts that several aids show alike.
const std::vector<std::string> kDictionaryInfo = {
    "The Dictionary contains database related information such as tables/columns/views and domains.",
    "The dictionary is managed by the Dictionary Manager and reflects the database used by your application.",
    "Dictionary related actions, such as field validations, will be performed by a generated Dictionary DLL file.",
    "A Design Module can utilize dictionary information through the BaseTable and it's table relationships."};
const std::vector<std::string> kServerObjectInfo = {
    "The Server COM/DCOM Object handles database related information such as tables/columns/views.",
    "The Server objects are managed by ServerOnly projects and reflects the database used by your application.",
    "Database related actions, such as field validations, will be performed by a generated Dictionary DLL file.",
    "A Client DM can utilize server information through the Server COM object and it's exposed properties."};
const std::vector<std::string> kClientPrereq = {
    "At least one Server COM object must exist before you can populate the project with a Client Design Module.",
    "When defining a new DM, a reference to a Server COM object with the requested BaseTable is required.",
    "Please refer to the Project/Design Start Aid for ServerOnly Projects for more information."};
const std::vector<std::string> kMtsRecompile = {
    "The generated code supports the use of MTS (Microsoft Transaction Server).",
    "Enter 'Project Options' from the PRAVIK Project menu, and check the 'Use MTS, Microsoft Transaction Server' option.",
    "Then, recompile the project in Visual Basic."};

const std::vector<AidRow> kGenerateRows = {
    {"Automatic", "New and changed Design Modules are automatically included in the list of candidates for code generation."},
    {"Manual", "Drag a DM you want to generate from the Project Explorer and drop it in Code Generation."},
    {"Select", "Select DM-s to code generate by using the SHIFT and CTRL keys. Selected DM-s have a blue symbol."},
    {"Options", "Code generation can use input from template files or existing source code (preserving your code additions)."},
    {"Start Generation", "Start code generation for the selected DM-s with Start Generation. View status with Show Status."},
    {"Show Status", "DM-s currently being generated have a green symbol. Show Status informs about completed generation."},
};

std::vector<AidRow> Generate(const std::string& last) {
  std::vector<AidRow> rows = {{"", "Request generation from Code Generation, the third tab in the leftmost window in the Project/Design Manager.", 'L'}};
  rows.insert(rows.end(), kGenerateRows.begin(), kGenerateRows.end());
  rows.push_back({"", last, 'L'});
  return rows;
}

const AidRow kCodeAdditions = {"Code Additions", "You can make your own manual code additions, which will be preserved in coming code generations."};

AidContent DesignAid(bool client) {
  AidContent a;
  a.name = client ? "cli_des_aid" : "design_aid";
  a.caption = client ? "Start Aid for Project/Design Manager, ClientOnly Project"
                     : "Start Aid for Project/Design Manager, ClientAndServer Project";
  a.total = "8";
  a.help = a.name;
  a.menu_item = "desaid_item";
  a.button = "toolbar_img_attributes";
  a.picture = "attr";
  a.client_width = client ? 8910 : 8895;
  const std::string c = client ? "Client " : "";
  std::vector<AidRow> step4 = {
      {"", "Select a DM in the Project Manager or Explorer and edit in the  Design Module Details window, the rightmost window.", 'L'},
      {"Delivered/ Returned", "Data to receive from and return to a connected DM. Doubleclick Delivered Data from or Returned Data to."},
      {"Properties", "Basic DM information, such as description and window title. Doubleclick Properties."},
      {"Define Form", "Select fields (add/remove) to be included in the form on different tabs. Doubleclick Define form."},
      {"Form Fields", "Form field attributes, such as field type (input/display). Doubleclick a field in the Form Fields tree."},
      {"Connections", "Connections to other Design Modules. Doubleclick a field in the Connections tree."},
      {client ? "SelCriteria ComButtons Messages" : "ComButtons SelCriteria Messages Local Fields", "@edit_details"},
  };
  const std::string required = "Before you enter VB, the Dictionary DLL file must have been created in the Dictionary Manager.";
  std::vector<AidRow> step6 = {
      {"Required", client ? required + " Referenced Server Packages (DLLs) must have been created in the corresponding ServerOnly Projects." : required},
      {"Enter VB", "Open Visual Basic by doubleclicking Open VB in the Project Manager."},
      {"Finetune", "Finetune your forms and menus, using the VB development environment."},
      kCodeAdditions,
      {"Test Run", "Test run your application in the VB development environment."},
      {"Middleware", "In a PELX/PELXxp TP enabled dataset, you can test run your application in a TP environment. Switch the current middleware by doubleclicking Project Options in the Project Manager before you enter Visual Basic.", client ? 'Z' : 'B'},
  };
  const std::string where = client ? "PRAVIK." : "Builder.";
  std::vector<AidRow> step7 = {
      {"Step 7", "Create a VB EXE file for your project by choosing Make VB EXE File from the Project menu in " + where},
      {"Step 8", "Test run the VB EXE file for your project by choosing Run VB EXE File from the Project menu in " + where},
  };
  if (client) {
    step7.push_back({"", "Accessing the referenced Server COM/DCOM objects:", 'H'});
    step7.push_back({"", "A reference to an existing Server Package must be set up for all Server COM/DCOM objects used in the Client DM-s. Use the Project Manager to define both Server Package references and Datasources to be used in the Servers.", 'X'});
  }
  step7.push_back({"", client ? "MTS (Microsoft Transaction Server) Support:" : "MTS (Microsoft Transaction Server) and Remote OLE Servers:", 'H'});
  step7.push_back({"", "@t_mts_info", 'X'});
  a.steps = {
      {1, "Step 1: Basic Concepts", "Step 1: Understanding the Basic Concepts", "1", "WFLOW_AID_BEGINNERS", 1,
       {{client ? "Client Project" : "Project", "@proj_info"},
        {client ? "Client Design Module" : "Design Module", "@dm_info"},
        {client ? "Server COM Object" : "Dictionary", "@dict_info"},
        {"", client ? "Note: In order to define a Client Design Module, you need to reference at least one Server COM object in a Server project."
                    : "Note: In order to define a Design Module, you need at least one database table to be defined in the Dictionary Manager.", 'L'}}},
      {2, "Step 2: Populate Project with DMs", "Step 2: Populate a " + c + "Project with Design Modules", "2", "WFLOW_AID_PROJMAN", 2,
       {{"", "The Project Manager is used for adding/removing Design Modules to/from your project and keep track of included DM-s.", 'L'},
        {"Required", "@prereq_info"}, {"Option 1", "@new_dm"}, {"Option 2", "@add_dm"}}},
      {3, "Step 3: Make DMs Accessable", "Step 3: Make " + c + "Design Modules Accessable for the End User of Your Application", "3", "WFLOW_AID_PROJEXPL", 3,
       {{"", "The Project Explorer is used to add/remove DM menu items/connections and to show the application menu structure.", 'L'},
        {"Option 1", "@add_menu"}, {"Option 2", "@new_conn"}, {"Finetune", "@tune_menu"}}},
      {4, client ? "Step 4: Edit Client DM Details" : "Step 4: Edit DM Details", "Step 4: Edit " + c + "Design Module Details", "4", "WFLOW_AID_DM_DETAILS", 4, step4},
      {5, "Step 5: Generate Code", "Step 5: Generate Code for Selected " + c + "Design Modules", "5", "WFLOW_AID_CODE_GEN", 5,
       Generate(client ? "Several files (FRM/BAS) are generated for a single DM, separating UI/Business functions."
                       : "Several files (FRM/CLS/BAS) are generated for a single DM, separating UI/Business/Database/Middleware functions.")},
      {6, "Step 6: Finetune and Test Run", std::string("Step 6: Finetune and Test Run the ") + (client ? "Client " : "") + "Application in Visual Basic", "6", "WFLOW_AID_OPEN_VB", 6, step6},
      {7, "Step 7+8: Create && Test Run EXE", std::string("Step 7 + 8: Create and Test Run Your ") + (client ? "Client " : "") + "Application as a VB Executable", "7+8", "WFLOW_AID_RUN_VB", 7, step7},
  };
  const std::vector<std::string> new_conn = {
      "Create a new connection between two Design Modules (a modal STAB can not connect to other DM-s).",
      "Drag a DM from the Project Manager and drop it on a DM (menu item or connection) in the Project Explorer.",
      "When the calling DM is an MTAB, the New DM Connection Wizard is opened, where you choose the command button",
      "that activates the connected DM and the form fields that enable it."};
  const std::vector<std::string> tune_menu = {
      "Finetune the application menu.",
      "All menu items added automatically are found in the default application menu (yellow VB menu symbol).",
      "To move a DM to another menu or to change menu captions, use the Visual Basic menu editor."};
  if (!client) {
    a.labels = {
        {"proj_info", {"The PRAVIK Builder is working directly with a Visual Basic project VBP file and MDIForm file.",
                       "For a new project, the MDIForm of the application is created with predefined functionality.",
                       "You populate the project with one or more Design Modules (DM), automatically updating the VBP file.",
                       "A DM can be accessed directly from the default menu or indirectly through a module connection."}},
        {"dm_info", {"A Design Module (DM) is the smallest component in PRAVIK when working with a project.",
                     "Choose Building Block (MTAB/STAB), a new DM will contain builtin features for maintenance or selection.",
                     "Each DM consists of several VB files (FRM/CLS/BAS), created during Code Generation.",
                     "A complex application has many DM-s, exchanging data through module connections."}},
        {"dict_info", kDictionaryInfo},
        {"prereq_info", {"At least one database table must be defined in the Dictionary Manager before you can populate the project with a Design Module.",
                         "When defining a new Design Module, a BaseTable is required in order to reference dictionary information.",
                         "Please refer to the Dictionary Manager for more information."}},
        {"new_dm", {"Define a new DM with the New Design Module Wizard, available by doubleclick from the Project Manager.",
                    "The wizard guides you through the different steps required and includes the DM in your project (VBP file).",
                    "You select a BaseTable, fields from different tables to be included in the form and selection criteria."}},
        {"add_dm", {"Add an already defined DM to your project.",
                    "Use the Add existing Design Module wizard, available by doubleclick from the Project Manager.",
                    "Design Modules connected to the chosen DM are added to your project (VBP file) as well."}},
        {"add_menu", {"Add a Design Module as menu item in the default application menu of the MDIForm main menu.",
                      "Drag a DM from the Project Manager and drop it on the Project Explorer, updating the MDIForm file.",
                      "To place the DM in another menu than the default application menu after dropping it,",
                      "use the Visual Basic menu editor."}},
        {"new_conn", new_conn},
        {"tune_menu", tune_menu},
        {"edit_details", {"CommandButtons (activates a connected DM, MTAB only), SelectionCriteria (STAB only), Messages (unique for the DM) or LocalFields (form fields not in the database). Doubleclick New or a detail component in the Command Buttons/Selection Criteria/Messages/Local Fields tree."}},
        {"t_mts_info", {"The generated application supports the use of MTS (Microsoft Transaction Server) and/or remote OLE Servers.",
                        "The components are created with 'Copy and Split Project into Client/Server/MTS' from the Project menu.",
                        "Optionally check the 'Use MTS, Microsoft Transaction Server' option before the project is split."}},
    };
  } else {
    a.labels = {
        {"proj_info", {"PRAVIK Builder is working directly with a Visual Basic project VBP file and MDIForm file.",
                       "For a new Client project, the MDIForm of the application is created with predefined functionality.",
                       "You populate the project with one or more Client Design Modules (DM), automatically updating the VBP file.",
                       "A Client DM can be accessed directly from the default menu or indirectly through a module connection."}},
        {"dm_info", {"A Client Design Module (DM) is the smallest component in PRAVIK when working with a Client project.",
                     "Choose Building Block (MTAB/STAB), a new DM will contain builtin features for maintenance or selection.",
                     "Each DM consists of several VB files (FRM/BAS), created during Code Generation.",
                     "A complex application has many DM-s, exchanging data through module connections."}},
        {"dict_info", kServerObjectInfo},
        {"prereq_info", kClientPrereq},
        {"new_dm", {"Define a new DM with the New Design Module Wizard, available by doubleclick from the Project Manager.",
                    "The wizard guides you through the different steps required and includes the DM in your project (VBP file).",
                    "Choose BaseTable and a Server COM object. Properties exposed by the COM object are available fields.",
                    "You select what fields to be included in the form and the selection criteria input fields."}},
        {"add_dm", {"Add an already defined Client DM to your project.",
                    "Use the Add existing Design Module wizard, available by doubleclick from the Project Manager.",
                    "Design Modules connected to the chosen DM are added to your project (VBP file) as well."}},
        {"add_menu", {"Add a Client Design Module as menu item in the default application menu of the MDIForm main menu.",
                      "Drag a DM from the Project Manager and drop it on the Project Explorer, updating the MDIForm file.",
                      "To place the DM in another menu than the default application menu after dropping it,",
                      "use the Visual Basic menu editor."}},
        {"new_conn", new_conn},
        {"tune_menu", tune_menu},
        {"edit_details", {"SelectionCriteria (STAB only), CommandButtons (activates a connected DM, MTAB only) or Messages (unique for the DM). Doubleclick Selection Criteria, or New/a detail component in the Command Buttons/Messages tree."}},
        {"t_mts_info", kMtsRecompile},
    };
  }
  return a;
}

AidContent ServerAid() {
  AidContent a;
  a.name = "srv_des_aid";
  a.caption = "Start Aid for Project/Design Manager, ServerOnly Project";
  a.total = "6";
  a.help = a.name;
  a.menu_item = "desaid_item";
  a.button = "toolbar_img_attributes";
  a.picture = "attr";
  a.steps = {
      {1, "Step 1: Basic Concepts", "Step 1: Understanding the Basic Concepts", "1", "WFLOW_AID_BEGINNERS", 1,
       {{"Server Project", "@proj_info"}, {"Server Design Module", "@dm_info"}, {"Dictionary", "@dict_info"},
        {"", "Note: In order to define a Design Module, you need at least one database table to be defined in the Dictionary Manager.", 'L'}}},
      {2, "Step 2: Populate Project with DMs", "Step 2: Populate a Server Project with Design Modules", "2", "WFLOW_AID_PROJMAN", 2,
       {{"", "The Project Manager and Project Explorer is used for adding/removing Server Design Modules to/from your project.", 'L'},
        {"Required", "@prereq_info"}, {"Option 1", "@new_dm"}, {"Option 2", "@add_dm"}}},
      {4, "Step 3: Edit Server DM Details", "Step 3: Edit Server Design Module Details", "3", "WFLOW_AID_DM_DETAILS", 3,
       {{"", "Select a DM in the Project Explorer and edit in the  Design Module Details window, the rightmost window.", 'L'},
        {"Properties", "Basic DM information, such as description. Doubleclick Properties."},
        {"Referenced From Clients", "Shows Client DM-s referencing this Server DM (Server COM object). Doubleclick Referenced From Clients."},
        {"Included Columns", "Select columns (add/remove) to be exposed as properties in the COM object. Dblclick Included Columns."},
        {"Column Attributes", "Column attributes, such as field type (ReadOnly/Update). Doubleclick a column in the Columns tree."},
        {"SelCriteria Local Fields", "@edit_details"}}},
      {5, "Step 4: Generate Code", "Step 4: Generate Code for Selected Server Design Modules", "4", "WFLOW_AID_CODE_GEN", 4,
       Generate("Several files (CLS/BAS) are generated for a single Server DM, separating Business/Database functions.")},
      {6, "Step 5: Finetune and Test Run", "Step 5: Finetune and Test Run the Server Project in Visual Basic", "5", "WFLOW_AID_OPEN_VB", 5,
       {{"Required", "Before you enter VB, the Dictionary DLL file must have been created in the Dictionary Manager."},
        {"Enter VB", "Open Visual Basic by doubleclicking Open VB in the Project Manager."},
        {"Finetune", "Finetune your code, using the VB development environment."},
        kCodeAdditions,
        {"Test Run", "Test run your server in the VB development environment. Note that full testing requires a Client application."}}},
      {7, "Step 6: Make a Server DLL File", "Step 6: Make a Server DLL File", "6", "WFLOW_AID_RUN_VB", 6,
       {{"Make DLL", "Make a Server DLL file by doubleclicking Make Server DLL File in the Project Manager."},
        {"", "Accessing the Server COM/DCOM objects from ClientOnly Projects:", 'H'},
        {"", "You access the Server COM/DCOM objects from ClientOnly projects by setting up a reference to the Server Package corresponding to the created Server DLL.", 'X'},
        {"", "MTS (Microsoft Transaction Server) Support:", 'H'},
        {"", "@t_mts_info", 'X'}}},
  };
  a.labels = {
      {"proj_info", {"PRAVIK Builder is working directly with a Visual Basic project VBP file.",
                     "For a new Server project, the project VBP file is created with predefined generic file references.",
                     "You populate the project with one or more Design Modules (DM), automatically updating the VBP file.",
                     "A Server DM is equivalent to a COM/DCOM object and will be referenced from ClientOnly projects."}},
      {"dm_info", {"A Server Design Module (DM) is the smallest component in PRAVIK when working with a Server project.",
                   "Choose Building Block (MTAB/STAB), a new DM will contain builtin features for maintenance or selection.",
                   "Each DM consists of several VB files (CLS/BAS), created during Code Generation.",
                   "A Server project (Package) can contain any amount of DM-s, exposed as public COM/DCOM objects."}},
      {"dict_info", kDictionaryInfo},
      {"prereq_info", {"At least one database table must be defined in the Dictionary Manager before you can populate the project with a Server Design Module.",
                       "When defining a new Design Module, a BaseTable is required in order to reference dictionary information.",
                       "Please refer to the Dictionary Manager for more information."}},
      {"new_dm", {"Define a new DM with the New Design Module Wizard, available by doubleclick from the Project Manager.",
                  "The wizard guides you through the different steps required and includes the DM in your project (VBP file).",
                  "You select a BaseTable, columns from different tables to be included in the COM object and define",
                  "selection criteria. The columns will be exposed as properties in the public Server COM/DCOM object."}},
      {"add_dm", {"Add an already defined Server DM to your project.",
                  "Use the Add existing Design Module wizard, available by doubleclick from the Project Manager.",
                  "The chosen DM will automatically be added to your project (VBP file)."}},
      {"edit_details", {"SelectionCriteria (STAB only) or LocalFields (columns not defined in the database). Doubleclick New or a detail component in the Selection Criteria/Local Fields tree."}},
      {"t_mts_info", kMtsRecompile},
  };
  return a;
}

AidContent WebAid() {
  AidContent a;
  a.name = "web_des_aid";
  a.caption = "Start Aid for Project/Design Manager, ClientOnly Web Project";
  a.total = "6";
  a.help = a.name;
  a.menu_item = "desaid_item";
  a.button = "toolbar_img_attributes";
  a.picture = "attr";
  a.client_width = 8880;
  a.steps = {
      {1, "Step 1: Basic Concepts", "Step 1: Understanding the Basic Concepts", "1", "WFLOW_AID_BEGINNERS", 1,
       {{"Client Project", "@proj_info"}, {"Client Design Module", "@dm_info"}, {"Server COM Object", "@dict_info"},
        {"", "Note: In order to define a Client Design Module, you need to reference at least one Server COM object in a Server project.", 'L'}}},
      {2, "Step 2: Populate Project with DMs", "Step 2: Populate a Client Web Project with Design Modules", "2", "WFLOW_AID_PROJMAN", 2,
       {{"", "The Project Manager and Project Explorer is used for adding/removing Client Design Modules to/from your project.", 'L'},
        {"Required", "@prereq_info"}, {"Option 1", "@new_dm"}, {"Option 2", "@add_dm"}}},
      {4, "Step 3: Edit Client DM Details", "Step 3: Edit Client Design Module Details", "3", "WFLOW_AID_DM_DETAILS", 4,
       {{"", "Select a DM in the Project Explorer and edit in the  Design Module Details window, the rightmost window.", 'L'},
        {"Properties", "Basic DM information, such as description and window title. Doubleclick Properties."},
        {"Define Form", "Select fields (add/remove) to be included in the form on different tabs. Doubleclick Define form."},
        {"Form Fields", "Form field attributes, such as field type (input/display). Doubleclick a field in the Form Fields tree."},
        {"Messages", "Messages (unique for the DM). Doubleclick New/DetailComponent in the Messages tree.", 'B',
         "edit_details"}}},
      {5, "Step 4: Generate Code", "Step 4: Generate Code for Selected Client Design Modules", "4", "WFLOW_AID_CODE_GEN", 5,
       Generate("Several files (HTM/ALX) are generated for a single DM.")},
      {6, "Step 5: Finetune Source Code", "Step 5: Finetune Generated Source Code in ActiveX Control Pad or Visual InterDev", "5", "WFLOW_AID_FINETUNE", 6,
       {{"Enter ActiveX ControlPad", "Enter ActiveX Control Pad by doubleclicking Open ActiveX Control Pad in the Project Manager."},
        {"Enter Visual InterDev", "Enter Visual InterDev by doubleclicking Open Visual InterDev in the Project Manager."},
        {"Finetune", "Finetune your forms, using the ActiveX Control Pad or Visual InterDev development environment."},
        kCodeAdditions}},
      {7, "Step 6: Test in Internet Explorer", "Step 6: Test Run Your Client Web Application in Internet Explorer", "6", "WFLOW_AID_RUN_VB", 7,
       {{"Required", "Before you test run in Internet Explorer, referenced Server Packages (EXEs, or DLLs in case you use MTS) must have been created in the corresponding ServerOnly Projects."},
        {"Test Run", "Test run your Web client (select HTM file) by choosing Run Web Client from the Project menu in PRAVIK."},
        {"", "Accessing the referenced Server COM/DCOM objects:", 'H'},
        {"", "A reference to an existing Server Package must be set up for all Server COM/DCOM objects used in the Client DM-s. Use the Project Manager to define both Server Package references and Datasources to be used in the Servers.", 'X'},
        {"", "MTS (Microsoft Transaction Server) Support:", 'H'},
        {"", "The generated code supports the use of MTS (Microsoft Transaction Server). Enter 'Project Options' from the PRAVIK Project menu, and check the 'Use MTS, Microsoft Transaction Server' option. The necessary source code modifications will be done automatically.", 'X',
         "t_mts_info"}}},
  };
  a.labels = {
      {"proj_info", {"In PRAVIK Builder you work with specific project files.",
                     "You populate the Client project with one or more Design Modules (DM), automatically updating the project file.",
                     "A Client DM can be accessed and run in your Internet Explorer browser."}},
      {"dm_info", {"A Client Design Module (DM) is the smallest component in PRAVIK when working with a Client project.",
                   "Choose Building Block (MTAB/STAB), a new DM will contain builtin features for maintenance or selection.",
                   "Each DM consists of several files (HTM/ALX), created during Code Generation."}},
      {"dict_info", kServerObjectInfo},
      {"prereq_info", kClientPrereq},
      {"new_dm", {"Define a new DM with the New Design Module wizard, available by doubleclick from the Project Manager.",
                  "The wizard guides you through the different steps required and includes the DM in your project.",
                  "Choose BaseTable and a Server COM object. Properties exposed by the COM object are available fields.",
                  "You select what fields to be included in the form."}},
      {"add_dm", {"Add an already defined Client DM to your project.",
                  "Use the Add existing Design Module wizard, available by doubleclick from the Project Manager."}},
  };
  return a;
}

AidContent DictAid() {
  AidContent a;
  a.name = "dict_aid";
  a.caption = "Start Aid for Dictionary Manager";
  a.total = "8";
  a.help = "dict_aid";
  a.menu_item = "dictaid_item";
  a.button = "toolbar_img_new_record";
  a.picture = "insrec";
  a.steps = {
      {1, "Step 1: Basic Concepts", "Step 1: Understanding the Basic Concepts", "1", "WFLOW_AID_BEGINNERS", 1,
       {{"Table, Column", "@table_info"}, {"View Multi,Single", "@view_info"}, {"Foreign Key", "@fkey_info"},
        {"Domain, Format", "@domain_info"}, {"ComboBox, OptButton", "@cbox_info"}, {"Dictionary OLE Server", "@dictole_info"}}},
      {2, "Step 2: Table/View Relationships", "Step 2: Create Table/View Relationships", "2", "WFLOW_AID_RELSHIP_EXPL", 2,
       {{"", "The Relationships Explorer is used to add/remove Table/View connections and to show the relationships structure.", 'L'},
        {"Source Table/View", "@rship1_info"}, {"Target Table/View", "@rship2_info"}, {"Create Rel.Ship", "@rship3_info"}}},
      {3, "Step 3: Populate Dictionary object", "Step 3: Populate the Dictionary OLE Server with Tables, Views and Local Workspaces", "3", "WFLOW_AID_DICTMAN_OLE_SERVER", 3,
       {{"", "The OLE Server Manager is used for adding/removing tables to/from the Dictionary object and for creating the DLL file.", 'L'},
        {"Automatic", "@ole_auto_info"}, {"Manual", "@ole_man_info"}, {"Local Workspace", "@ole_tloc_info"},
        {"", "Note that the Dictionary OLE Server DLL is defined on  Dataset level, and therefore common for all projects in the Dataset.", 'L'}}},
      {4, "Step 4: Edit Table/View Details", "Step 4: Edit Table/View Details or Domains, Formats and ComboBoxes", "4", "WFLOW_AID_TW_DETAILS", 4,
       {{"", "Select a Table/View in the Dictionary Manager or Relationships Explorer and edit it in the  Details (rightmost) window.", 'L'},
        {"Relation ship", "Foreign Key from the Source Table/View. Doubleclick Relationship to edit the list of included columns."},
        {"Properties", "Basic Table/View information, such as description. Doubleclick Properties."},
        {"Primary Key", "Columns uniquely identifying it's table record (Table only). Doubleclick Primary Key."},
        {"Foreign Keys", "Foreign Keys (relationships) to other target Tables/Views. Doubleclick an item  in the Foreign Keys tree."},
        {"Columns", "Columns in a Table/View. Doubleclick a column in the Columns tree (Table) or doubleclick Columns (View)"},
        {"", "@edit_details", 'L'}}},
      {5, "Step 5: Generate Code", "Step 5: Generate Code for the Dictionary OLE Server", "5", "WFLOW_AID_CODE_GEN", 5,
       {{"", "Request code generation from OLE Server, the second tab in  the leftmost window in the Dictionary Manager.", 'L'},
        {"Included Tables", "Step 3 in this Start Aid describes how to populate the Dictionary OLE Server with included tables."},
        {"Content altered", "When the content in Included Tables is altered or some included Dictionary component is changed, this is indicated with a yellow symbol in Included Tables. You should then request code generation."},
        {"Options", "Code generation can use input from a template file or existing source code (preserving your code additions)."},
        {"Start Generation", "Start code generation for the Dictionary OLE Server with Start Generation. View status with Show Status."},
        {"Show Status", "A  green symbol in Included Tables indicates generation in progress. Show Status informs about the result."},
        {"", "A class file is generated for the Dictionary OLE Server, 'datasetY.CLS', where 'dataset' is the name of your Dataset.", 'L'}}},
      {6, "Step 6: Finetune and Test", "Step 6: Finetune and test the Dictionary OLE Server in Visual Basic", "6", "WFLOW_AID_OPEN_VB", 6,
       {{"Required", "Before you enter VB, the Dictionary OLE Server must have been code generated, see step 5 in this Aid."},
        {"Enter VB", "Open Visual Basic by doubleclicking Open VB in the OLE Server Manager."},
        {"Finetune", "Finetune any part of the Dictionary OLE Server, using the VB development environment."},
        kCodeAdditions,
        {"Test", "Test the Dictionary OLE Server in the VB development environment. Use a second instance of Visual Basic, for example with your current application project, as the OLE client referencing the Dictionary OLE Server under test."}}},
      {7, "Step 7+8: Make Dictionary DLL", "Step 7 + 8: Make the Dictionary OLE Server DLL file and set up correct references in your projects", "7+8", "WFLOW_AID_OPEN_VB", 7,
       {{"Step 7", "Make the Dictionary OLE Server DLL file by doubleclicking Make DLL in the OLE server Manager."},
        {"Step 8", "Make sure that your project is referencing the new Dictionary DLL file. Enter Visual Basic from PRAVIK with your server and client projects, and the reference to the new Dictionary DLL is set up automatically."}}},
  };
  for (AidStep& step : a.steps) step.rule = true;
  a.labels = {
      {"table_info", {"A Table corresponds to a database table.",
                      "A Table needs at least one Column, and a Primary Key of one or more Columns uniquely identifying a record."}},
      {"view_info", {"A View requires a BaseTable for Column references.",
                     "Include its Primary Key Columns. Multi-table Views hold related tables; only single-table Views allow updates."}},
      {"fkey_info", {"A Foreign Key is one or more Columns from a Table or View uniquely identifying another table/view record.",
                     "It defines the relationship between Tables and is used when Views and Design Module forms are defined."}},
      {"domain_info", {"A Domain defines basic column attributes such as datatype, length and numeric/date editing Formats.",
                       "Any number of Columns can reference one Domain, which simplifies column maintenance."}},
      {"cbox_info", {"The ComboBox Table contains a set of fixed values such as country or currency codes.",
                     "It can appear as a combo box or as option buttons in Design Module forms."}},
      {"dictole_info", {"The Dictionary OLE Server contains dictionary related information, such as table/column attributes, ",
                        "field validations and ComboBox Table values. It is normally an in-process DLL file."}},
      {"rship1_info", {"The Source Table/View contains a Foreign Key which uniquely identifies a table or view record in the",
                       "Target Table/View.",
                       "The Foreign Key consists of one or more Columns of the Source Table/View."}},
      {"rship2_info", {"The Target Table/View contains a Primary Key which uniquely identifies it's table/view record.",
                       "The Foreign Key of the Source must match the Primary Key of the Target completely,",
                       "in number of columns, column order and datatypes."}},
      {"rship3_info", {"Drag a Table/View from the Dictionary Manager (Target Table/View) and drop it on a Table/View in",
                       "the Relationships Explorer (Source Table/View). In the Foreign Key window the Source Columns",
                       "matching the Primary Key of the Target are given."}},
      {"ole_auto_info", {"", "When you define a new Table or View, it will automatically be included in the OLE Server Manager."}},
      {"ole_man_info", {"", "Drag a Table/View from the Relationships Explorer and drop it in the OLE Server Manager."}},
      {"ole_tloc_info", {"A workspace unique for a specific Design Module is called Local Workspace.",
                         "Local Workspaces used in a project must be added manually to the Dictionary OLE Server,",
                         "with the Add Local Workspace wizard, available by doubleclick in the OLE Server Manager."}},
      {"edit_details", {"Define a new Table/View/Domain/Format/ComboBox and edit a Domain/Format/ComboBox in the Dictionary Manager.",
                        " Doubleclick New or a detail component in the Domains/Formats/ComboBoxes tree."}},
  };
  return a;
}

AidContent WorkflowAid(bool modal) {
  AidContent a;
  a.name = modal ? "wflow2_aid" : "wflow_aid";
  a.caption = "Workflow Start Aid";
  a.total = "3";
  a.help = "workflow_aid";
  a.modal = modal;
  if (!modal) {
    a.menu_item = "workaid_item";
    a.button = "toolbar_img_undo";
    a.picture = "undo";
  }
  a.client_width = 8910;
  a.steps = {
      {1, "Step 1: Basic PRAVIK Concepts", "Step 1: Basic Concepts in PRAVIK", "1", "WFLOW_AID_BEGINNERS", 1,
       {{"Design Database", "@rep_info"}, {"Dataset", "@dset_info"}, {"Dictionary", "@dict_info"},
        {"Project, Design", "@proj_info"}}},
      {2, "Step 2: Workflow in PRAVIK", "Step 2: Workflow in PRAVIK", "2", "WFLOW_AID_DICT_AND_DESIGN", 2,
       {{"", "A. Create a Dataset in PRAVIK, Utility (requires an existing database set up as ODBC Datasource)", 'A'},
        {"", "B. Dictionary actions (see the Dictionary Start Aid):", 'A'},
        {"", "B1. Create Tables/Views/Domains/Formats/ComboBoxes and Table/View relationships", 'N'},
        {"", "B2. Populate the Dictionary OLE Server with Tables, Views and Local Workspaces", 'N'},
        {"", "B3. Generate Code for the Dictionary OLE Server", 'N'},
        {"", "B4. Finetune and test the Dictionary OLE Server in Visual Basic", 'N'},
        {"", "B5. Make the Dictionary OLE Server DLL file", 'N'},
        {"", "C. Project/Design actions (see the Project/Design Start Aid):", 'A'},
        {"", "C1. Define a Project (type ServerOnly or ClientOnly) and populate it with created Design Modules", 'N'},
        {"", "C2. In Client Projects, make the Design Modules accessable for the end user of your application", 'N'},
        {"", "C3. Edit Design Module details and Generate Code", 'N'},
        {"", "C4. Finetune and test run VB applications in Visual Basic. Use ActiveX Control Pad or Visual InterDev for Web Clients.", 'N'},
        {"", "C5. Create and test run your VB application as a VB Executable. Optionally deploy using MTS.", 'N'}}},
      {3, "Step 3: Server COM/DCOM Objects", "Step 3: Developing and Accessing Server COM/DCOM Objects", "3", "WFLOW_AID_DESIGN", 3,
       {{"", "A. Developing Server COM/DCOM Objects:", 'A'},
        {"", "A1. Create a new Project in PRAVIK and set the project type to ServerOnly. Note that the use of MTS is optional.", 'N'},
        {"", "A2. Define the scope of COM/DCOM objects by designing Design Modules to reference certain tables and columns.", 'N'},
        {"", "A3. Edit Design Module details and Generate Code.", 'N'},
        {"", "A4. Finetune and test run the Server objects in Visual Basic. Note that full testing requires a suitable Client application.", 'N'},
        {"", "A5. Make a Server DLL file for the complete Server Project, which also will be referred to as Server Package.", 'N'},
        {"", "B. Accessing the Server COM/DCOM Objects from a Visual Basic or Web Client:", 'A'},
        {"", "B1. Create a new Project in PRAVIK and set the project type to ClientOnly. Note that the use of MTS is optional.", 'N'},
        {"", "B2. Populate the project with Client Design Modules, referencing existing Server COM/DCOM objects.", 'N'},
        {"", "B3. Make the Client Design Modules accessable for the end user of your application.", 'N'},
        {"", "B4. Edit Design Module details and Generate Code.", 'N'},
        {"", "B5. Set up which Server Packages to be used. Finetune and test run the complete application.", 'N'},
        {"", "B6. Create and test run your VB Client as a VB Executable. Optionally implement the Server Package(s) in MTS.", 'N'}}},
  };
  a.steps[0].rule = true;
  a.labels = {
      {"rep_info", {"All information about your application is stored in a repository, the Design Database.",
                    "The structure of your database and the design information, such as application structure, form layouts,",
                    "business logic and database handling, are stored in the Design Database, an ODBC compliant database",
                    "accessed through an ODBC Datasource."}},
      {"dset_info", {"The Dataset references a specific Design Database, and provides a file directory structure for the created",
                     "source files. PRAVIK handles any number of Datasets; demo Datasets come with the installation kit.",
                     "New Datasets are created in PRAVIK Utility, which can import the data structure of an existing database."}},
      {"dict_info", {"The Dictionary contains database related information such as tables/columns/views and domains.",
                     "The Dictionary is managed by the Dictionary Manager and reflects the database used by your application.",
                     "Dictionary related actions, such as field validations, are carried out by a generated Dictionary DLL file.",
                     "See the Dictionary Start Aid for more information."}},
      {"proj_info", {"A PRAVIK Project is normally equivalent to a VB project.",
                     "One Dataset holds any number of Projects, managed by the Project/Design Manager; each can be run at once.",
                     "See the Project/Design Start Aid for more information."}},
  };
  return a;
}

}  // namespace

const AidContent* StartAidContent(const std::string& name) {
  static const std::map<std::string, AidContent> aids = [] {
    std::map<std::string, AidContent> m;
    for (AidContent a : {DesignAid(false), DesignAid(true), ServerAid(), WebAid(), DictAid(), WorkflowAid(false),
                         WorkflowAid(true)})
      m[a.name] = a;
    return m;
  }();
  auto it = aids.find(name);
  return it == aids.end() ? nullptr : &it->second;
}

}  // namespace guide

# The program's layers, bottom first: which files each holds and which
# layers each may include. cmake/CheckLayers.cmake reads this table on every
# build and fails it when a file includes a header of a layer it may not.
#
# Each entry is three items: the layer's name; a regular expression over
# paths from the source root, the files it holds (the first entry that
# matches a file owns it); and, comma-separated, the layers right below
# it. A file may include the headers of its own layer, of those below it,
# and of every layer below them. A file that no entry matches fails the
# check, so that a new file is placed in a layer on purpose.
set(fractal_layers
  # Platform and numbers: what every computation stands on.
  platform "^fractal/(platform|vectors|numbers)/" ""
  # The view, its geometry, the point evaluator and palettes, and the
  # colouring stage's records, gradients and colour functions.
  base "^fractal/(View|ViewGeometry|Evaluator|Palette|ColourNames|Image)\\.|^fractal/colouring/" "platform"
  # Views of exact decimal numbers, location files, minibrot searches.
  precise "^fractal/precise/" "base"
  # What every engine shares: the interface, texel batches, the workers.
  engine "^fractal/engine/" "precise"
  # The plain engine's vector kernels, one file per instruction set.
  kernels "^fractal/kernels/" "engine"
  # The plain engine: batches of texels through the kernels.
  plain "^fractal/plain/" "kernels"
  # The deep engine: reference orbits, tables, perturbed lanes.
  deep "^fractal/deep/" "plain"
  # What the viewer draws by, without GL: the engines chosen, the steered
  # view, the staged picture, refinement and minibrot hunts.
  picture "^fractal/(KeptData|Engines|SteeredView|WheelSteps|BlockScan|StagedPicture|ScanAhead|SampleGrid|SampleColours|RefinedBand|Refinement|FramePacing|MinibrotHunt|MinibrotJump|AutoDensity|PictureColours)\\." "deep"
  # Transitions, clocks and text of the window, without GL.
  presentation "^display/(Transition|MilliClock|FrameClock|StatsText|PanelDepth|HelpText|FootLineLayout|HelpLayout)\\." "picture"
  # Files: the PNG writer and reader, output files, snapshot names.
  files "^snapshot/(Png|ParallelPng|TaskThreads|OutputFile|Temporaries|SnapshotFile|SnapshotName|NumberedFile|FilePlatform)" "base"
  # EXR files, with OpenEXR or without.
  exr "^snapshot/Exr" "files"
  # The renderer's command line: options, locations, the View text.
  command "^tool/(Options|OptionTable|OptionValues|ViewGiven|DecimalOption|LocationFile|MinibrotLocation|ViewText|RenderRequest|OutputFormats)\\.|^tool/video/VideoRequest\\." "picture,exr"
  # Zoom videos: the dive's plan, the frames composed and the encoder.
  video "^tool/video/(DivePlan|FrameComposer|Dive|FrameSinks|EncoderProcess|EncoderChild)" "command"
  # The renderer: bands of pixels through the engines into files, and a
  # video's keyframes and frames.
  render "^tool/([^/]+|video/[^/]+)$" "video"
  # The renderer across the ranks of an MPI job.
  cluster "^tool/cluster/" "render"
  # The viewer: FractalViewer, whose methods lie in fractal/, display/ and
  # snapshot/ alike, and the GL it draws with.
  viewer "^fractal/[^/]+$|^display/|^snapshot/(Snapshot|LocationSave)\\." "presentation,files"
  # The program: GLUT, the window callbacks, the viewer's command line.
  app "^app/" "viewer,command"
)
set(fractal_layer_roots app display fractal snapshot tool)

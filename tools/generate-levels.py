#!/usr/bin/env python3
"""Writes the first season's level scenes, the menu's scene, the bus templates and the menu
demo's bus under assets/.

The scenes are plain data, but this script is where they are laid out: the menu's demo copies
the levels' layouts from the same functions, so edit the script and run it again
(`python3 tools/generate-levels.py`) rather than the JSON.
"""
import json, math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, active=None):
    o={"name":name}
    if tag: o["tag"]=tag
    if active is not None: o["active"]=active
    t={}
    if pos: t["position"]=pos
    if rot: t["rotation"]=rot
    if scale: t["scale"]=scale
    if t: o["transform"]=t
    if comps: o["components"]=comps
    if children: o["children"]=children
    return o
def c(type_, **fields):
    e={"type":type_}
    if fields: e["fields"]=fields
    return e
def shape(kind, size, color, layer=0, visual=None, **kw):
    # `visual` is what the shape stands for, so the window draws it as such (a car, a cone...).
    f={"shape":kind,"size":size,"color":color,"layer":layer}; f.update(kw)
    if visual: f["visual"]=visual
    return c("ShapeRenderer", **f)

# The window paints grass in this colour around the lot; the top view is cleared to it.
GRASS=[0.30,0.42,0.26,1]
ASPHALT=[0.23,0.24,0.26,1]; LINE=[0.95,0.95,0.9,1]; WALL=[0.55,0.55,0.58,1]; CONE=[1.0,0.45,0.05,1]
# The menu's demo plays copies of the layouts with a bus of its own: their bays and gates watch for
# its tag, and nothing in them counts a collision, sounds an alarm or points the way.
DEMO_TAG="DemoBus"
def wall(name,pos,size,rot=None,demo=False):
    return obj(name,pos,rot,comps=[c("BoxCollider",Size=size)]+([] if demo else [c("CollisionDetector")])+[shape("box",size,WALL,2,"wall")])
def cone(name,pos,demo=False):
    return obj(name,pos,comps=[c("CircleCollider",Radius=0.3)]+([] if demo else [c("CollisionDetector")])+[shape("circle",[0.6,0.6],CONE,3,"cone")])
# Bays are laid out for the longest bus (18 m, articulated) with room to spare: 20 m deep. The
# front zone sits at the far end, deep enough that an 18 m bus whose nose is in it has its tail
# inside the back line, and narrow enough that a bus whose nose is in it stands between the side
# lines. Tight bays (between parked buses, beside an alarm car) are narrower and stricter on the
# bus's heading.
BAY_DEPTH=20.0
BAYS={"regular":dict(width=4.6,zone=[1.8,1.7],min_dot=0.98),
      "tight":dict(width=4.0,zone=[1.2,1.7],min_dot=0.99)}
def bay(path,pos,rot=None,demo=False,kind="regular"):
    b=BAYS[kind]; w=b["width"]; d=BAY_DEPTH
    zone_z=d/2-0.3-b["zone"][1]/2
    place=dict(_frontBounds=b["zone"],_frontCenter=path+"/Bay/FrontZone",_mesh=path+"/Bay/Marking",
               _directionMinDot=b["min_dot"])
    if demo: place["_playerTag"]=DEMO_TAG
    return obj("Bay",pos,rot,comps=[
        c("ParkingPlace",**place),
        c("BoxCollider",IsTrigger=True,Size=[w,d])],
        children=[obj("FrontZone",[0,0,round(zone_z,2)]),
                  obj("Marking",[0,0.01,0],comps=[c("ShapeRenderer",shape="box",size=[w-0.4,d-0.4],layer=1,material={"_Emission":[1,1,1,1]},lineWidth=0.15,visual="bay")])])
# The first three levels' bays: as deep as the others, their front zone narrow enough that a bus
# half over a side line is not placed, and a heading within 14 degrees of the bay's.
def bay_first_season(path,pos,rot=None,demo=False):
    place=dict(_frontBounds=[2.0,3.0],_frontCenter=path+"/Bay/FrontZone",_mesh=path+"/Bay/Marking",
               _directionMinDot=0.97)
    if demo: place["_playerTag"]=DEMO_TAG
    return obj("Bay",pos,rot,comps=[
        c("ParkingPlace",**place),
        c("BoxCollider",IsTrigger=True,Size=[4.0,BAY_DEPTH])],
        children=[obj("FrontZone",[0,0,8.5]),
                  obj("Marking",[0,0.01,0],comps=[c("ShapeRenderer",shape="box",size=[3.6,BAY_DEPTH-0.4],layer=1,material={"_Emission":[1,1,1,1]},lineWidth=0.15,visual="bay")])])
def arrow(name,pos,hide):
    return obj(name,pos,comps=[c("DirectionHelper",_distanceFromTargetToHide=hide)],
               children=[obj("Mesh",[0,0.2,0],comps=[shape("arrow",[1.2,2.0],[0.2,0.8,1.0,0.9],4,"guide")])])
def car(name,pos,rot,color,alarm=False,path="",demo=False):
    comps=[c("BoxCollider",Size=[1.9,4.6])]+([] if demo else [c("CollisionDetector")])+[shape("box",[1.9,4.6],color,2,"car")]
    children=[]
    if alarm and not demo:
        comps.append(c("AudioSource",clip="sounds/alarm",loop=True,volume=0.8,outputGroup="Effects"))
        comps.append(c("CarAlarmListener",_lightsDelay=0.5,_detectorToListen=path,_audioSource=path,
                       _lights=[path+"/LightLeft",path+"/LightRight"]))
        children=[obj("LightLeft",[-0.7,0.5,2.2],comps=[{"type":"Light","fields":{"color":[1,0.6,0.1,1],"range":3}}]),
                  obj("LightRight",[0.7,0.5,2.2],comps=[{"type":"Light","enabled":False,"fields":{"color":[1,0.6,0.1,1],"range":3}}])]
    return obj(name,pos,rot,comps=comps,children=children)
def camera(mode="SmoothFollow"):
    # The level blurs behind the pause and result screens.
    return obj("Camera",[0,30,0],comps=[c("VehicleCameraRig",mode=mode), c("Camera"),
        c("CameraImageRenderModifier",_condition=["GamePaused","PlayerWon","PlayerLost"],
          _renderTexture="textures/LevelImage",_blurMaterial="materials/Blur",_blurIterations=3)])
def level_cameras(path,ground_centre,ground_size,corner):
    """The level's cameras besides the follow rig, for a layout at `path` whose ground is
    `ground_size` [x, z] around `ground_centre` [x, z] (layout coordinates): a view high above
    the lot, a fixed view from `corner` [x, y, z], both current in turn by C (the
    CameraController, whose first camera is the rig), and the top view of the HUD: a camera
    straight above the lot drawing into the picture the HUD shows."""
    cx,cz=ground_centre
    # A default field of view of 50 degrees: the height that sees `metres` from top to bottom.
    height=lambda metres: round(metres/(2*math.tan(math.radians(25))),2)
    overhead=height(max(ground_size[1],ground_size[0]*9/16)+6)
    # The top view's picture is 240 x 336 pixels: it sees 0.714 times as wide as high. It is
    # drawn on every other frame (30 a second), which is plenty for a small map.
    top=height(max(ground_size[1],ground_size[0]/0.714)+4)
    C=path+"/Cameras"
    return obj("Cameras",comps=[c("CameraController",_cameras=["Camera",C+"/Overhead",C+"/Corner"])],children=[
        obj("Overhead",[cx,overhead,cz],comps=[{"type":"FixedCameraView","enabled":False,"fields":{"_camera":"Camera"}}]),
        obj("Corner",corner,comps=[{"type":"FixedCameraView","enabled":False,
                                    "fields":{"_camera":"Camera","_target":C+"/Corner/Target"}}],
            children=[obj("Target",[cx-corner[0],-corner[1],cz-corner[2]])]),
        obj("TopView",[cx,top,cz],comps=[{"type":"Camera","enabled":False,
                                          "fields":{"background":GRASS,"targetTexture":"textures/TopView","renderEvery":2}},
                                         c("FixedCameraView")]),
    ])
def level_sound():
    # The ambient loop, the collision warning and the mute on pause and at the end.
    return obj("LevelSound",comps=[c("LevelSoundManager")])
def write(path,data):
    full=os.path.join(ROOT,path)
    os.makedirs(os.path.dirname(full),exist_ok=True)
    with open(full,"w") as f: json.dump(data,f,indent=1); f.write("\n")

# A level's layout: a walled rectangle of asphalt [x0, x1] x [z0, z1], the bus's spawn (x, z, yaw),
# the bay (x, z, yaw, kind), what stands in the lot, the arrow that points the way and the corner
# camera. `parent` is the path of the object the layout stands under; `name` its object's name.
# How far behind its spawn point the longest bus reaches, with a hand's width to spare (metres).
BUS_REACH_BEHIND=13.5
def walled_lot(name,level,parent,rect,spawn,bay_at,things=(),arrow_at=None,corner=None,pos=None,demo=False,gate=None):
    P=parent+"/"+name
    x0,x1,z0,z1=rect
    bx,bz,byaw,bkind=bay_at
    sx,sz,syaw=spawn
    # The longest bus (the articulated one: its rear half ends 12.6 m behind the spawn point)
    # must stand inside the lot at the start: the lot reaches that far behind the spawn point.
    back_x,back_z=sx-math.sin(math.radians(syaw))*BUS_REACH_BEHIND,sz-math.cos(math.radians(syaw))*BUS_REACH_BEHIND
    x0,x1=min(x0,math.floor(back_x)),max(x1,math.ceil(back_x))
    z0,z1=min(z0,math.floor(back_z)),max(z1,math.ceil(back_z))
    cx,cz=(x0+x1)/2,(z0+z1)/2; w,d=x1-x0,z1-z0
    children=[obj("Ground",[cx,0,cz],comps=[shape("box",[w,d],ASPHALT,0,"ground")]),
              obj("Spawn",[sx,0,sz],[0,syaw,0] if syaw else None),
              bay(P,[bx,0,bz],[0,byaw,0] if byaw else None,demo=demo,kind=bkind)]
    if gate: children.append(gate_at(*gate,demo=demo))
    children+= [t(P,demo) for t in things]
    children+=[wall("WallWest",[x0-0.25,0,cz],[0.5,d+1],demo=demo), wall("WallEast",[x1+0.25,0,cz],[0.5,d+1],demo=demo),
               wall("WallNorth",[cx,0,z1+0.25],[w,0.5],demo=demo), wall("WallSouth",[cx,0,z0-0.25],[w,0.5],demo=demo)]
    if not demo:
        ax,az,hide=arrow_at if arrow_at else ((sx+bx)/2,(sz+bz)/2,10)
        children+=[arrow("Arrow",[ax,0,az],hide),
                   level_cameras(P,[cx,cz],[w+1,d+1],corner if corner else [x0-6,22,z0-6])]
    return obj(name,pos,comps=[c("LevelObject",_levelData="catalogue/levels/"+level,_spawnPosition=P+"/Spawn")],children=children)

# What stands in a lot, as functions of the layout's path (alarm cars need it) and the demo flag.
def parked_car(name,x,z,yaw,colour,alarm=False):
    return lambda P,demo: car(name,[x,0,z],[0,yaw,0] if yaw else None,colour,alarm=alarm,path=P+"/"+name,demo=demo)
def parked_bus(name,x,z,yaw=0):
    # A bus of the depot's fleet standing in its bay: solid, and drawn as a bus.
    size=[2.55,12.0]
    return lambda P,demo: obj(name,[x,0,z],[0,yaw,0] if yaw else None,
        comps=[c("BoxCollider",Size=size)]+([] if demo else [c("CollisionDetector")])+[shape("box",size,[0.78,0.8,0.82,1],2,"bus")])
def pillar(name,x,z):
    size=[0.8,0.8]
    return lambda P,demo: obj(name,[x,0,z],comps=[c("BoxCollider",Size=size)]+([] if demo else [c("CollisionDetector")])+[shape("box",size,WALL,2,"wall")])
def cones(name,x,z):
    return lambda P,demo: cone(name,[x,0,z],demo)
def car_row(prefix,x_from,x_to,z,step=2.6,yaw=0,skip=()):
    # Cars parked side by side across x, noses along z (alternately), from x_from to x_to.
    out=[]; i=0; x=x_from
    while x<=x_to+1e-6:
        if i not in skip:
            out.append(parked_car(f"{prefix}{i}",round(x,2),z,(yaw+180*(i%2))%360,CAR_COLOURS[(i*3+len(prefix))%len(CAR_COLOURS)]))
        i+=1; x+=step
    return out
def gate_animator():
    # A gate's boom: closed until the bus is in its volume, then lifting, open, and closing again.
    return {"type":"Animator","fields":{"defaultState":"Closed","states":[
            {"name":"Closed","length":1,"loop":True,"progress":[0,0]},
            {"name":"Opening","length":1.2,"progress":[0,1]},
            {"name":"Open","length":1,"loop":True,"progress":[1,1]},
            {"name":"Closing","length":1.2,"progress":[1,0]}],
          "transitions":[
            {"from":"Closed","to":"Opening","when":"IsOpen","equals":True},
            {"from":"Opening","to":"Open"},
            {"from":"Opening","to":"Closing","when":"IsOpen","equals":False},
            {"from":"Open","to":"Closing","when":"IsOpen","equals":False},
            {"from":"Closing","to":"Closed"},
            {"from":"Closing","to":"Opening","when":"IsOpen","equals":True}]}}
def gate_at(x,z,width,demo=False,yaw=0):
    # A barrier across the way at (x, z): its arm lifts while the bus is in its volume.
    gate_fields={} if not demo else {"_playerTag":DEMO_TAG}
    return obj("Gate",[x,0,z],[0,yaw,0] if yaw else None,comps=[
        c("BoxCollider",IsTrigger=True,Size=[width-0.5,6]),
        gate_animator(),
        c("Gate",**gate_fields)],
        # The post is as solid as it looks; the arm lifts out of the bus's way.
        children=[obj("Post",[-width/2+0.1,0,0],comps=[c("BoxCollider",Size=[0.5,0.5])]+([] if demo else [c("CollisionDetector")])
                      +[shape("box",[0.5,0.5],WALL,3)]),
                  obj("Arm",[0,0.9,0],comps=[shape("box",[width-1,0.25],[0.9,0.15,0.15,1],4,"gateBar")])])
def gate_posts(name,x,z,opening,span):
    # Two solid wall pieces that leave an opening of `opening` metres centred on x across a way
    # `span` metres wide: where a gate stands in a wall.
    piece=(span-opening)/2
    return [lambda P,demo: wall(name+"Left",[x-opening/2-piece/2,0,z],[piece,0.5],demo=demo),
            lambda P,demo: wall(name+"Right",[x+opening/2+piece/2,0,z],[piece,0.5],demo=demo)]

CAR_COLOURS=[[0.7,0.1,0.12,1],[0.15,0.35,0.7,1],[0.85,0.85,0.88,1],[0.1,0.55,0.3,1],[0.5,0.2,0.6,1],
             [0.9,0.5,0.1,1],[0.1,0.6,0.6,1],[0.3,0.3,0.32,1]]
RED=[0.7,0.1,0.12,1]; BLUE=[0.15,0.35,0.7,1]; SILVER=[0.85,0.85,0.88,1]; GREEN=[0.1,0.55,0.3,1]

# The first three levels of the first season (a city lot by day); `parent` is the path of the object they stand under.
def straight_layout(parent,pos=None,demo=False):
    S=parent+"/Straight"
    return obj("Straight",pos,comps=[c("LevelObject",_levelData="catalogue/levels/s1-01",_spawnPosition=S+"/Spawn")],children=[
        # Room behind the spawn point for the 18 m articulated bus.
        obj("Ground",[0,0,21],comps=[shape("box",[12,60],ASPHALT,0,"ground")]),
        obj("Spawn",[0,0,5]),
        bay_first_season(S,[0,0,37],demo=demo),
        wall("WallLeft",[-6.25,0,21],[0.5,60],demo=demo), wall("WallRight",[6.25,0,21],[0.5,60],demo=demo),
        wall("WallEnd",[0,0,51.25],[13,0.5],demo=demo), wall("WallStart",[0,0,-9.25],[13,0.5],demo=demo)]+
        ([] if demo else [arrow("Arrow",[0,0,18],10), level_cameras(S,[0,21],[13,61],[-12,20,-6])]))
def turn_layout(parent,pos,demo=False):
    T=parent+"/Turn"
    return obj("Turn",pos,comps=[c("LevelObject",_levelData="catalogue/levels/s1-02",_spawnPosition=T+"/Spawn")],children=[
        obj("Ground",[9,0,17],comps=[shape("box",[33,58],ASPHALT,0,"ground")]),
        obj("Spawn",[0,0,2]),
        bay_first_season(T,[13,0,32],[0,90,0],demo=demo),
        car("CarNorth",[16,0,36.6],[0,90,0],[0.7,0.1,0.12,1],demo=demo),
        car("CarSouth",[16,0,27.4],[0,90,0],[0.15,0.35,0.7,1],alarm=True,path=T+"/CarSouth",demo=demo),
        cone("Cone1",[-3.2,0,10],demo), cone("Cone2",[3.2,0,10],demo), cone("Cone3",[-3.2,0,16],demo),
        cone("Cone4",[3.2,0,16],demo),
        wall("WallWest",[-7.25,0,17],[0.5,58],demo=demo), wall("WallNorth",[8,0,46.25],[34,0.5],demo=demo),
        wall("WallEast",[25.25,0,32],[0.5,28],demo=demo), wall("WallSouth",[0,0,-12.25],[15,0.5],demo=demo)]+
        ([] if demo else [arrow("Arrow",[0,0,20],8), level_cameras(T,[9,17],[33,59],[-14,22,-12])]))
def reverse_layout(parent,pos=None,demo=False):
    R=parent+"/Reverse"
    gate_fields={} if not demo else {"_playerTag":DEMO_TAG}
    gate=obj("Gate",[0,0,46],comps=[
        c("BoxCollider",IsTrigger=True,Size=[11.5,6]),
        gate_animator(),
        c("Gate",**gate_fields)],
        # The post stands on the left wall (so what it looks like is what the bus hits); the boom
        # hinges on it and lifts out of the bus's way.
        children=[obj("Post",[-6.25,0,0],comps=[shape("box",[0.5,0.5],WALL,3)]),
                  obj("Arm",[-0.375,0.9,0],comps=[shape("box",[11.75,0.25],[0.9,0.15,0.15,1],4,"gateBar")])])
    return obj("Reverse",pos,comps=[c("LevelObject",_levelData="catalogue/levels/s1-03",_spawnPosition=R+"/Spawn")],children=[
        obj("Ground",[0,0,44.5],comps=[shape("box",[12,57],ASPHALT,0,"ground")]),
        obj("Spawn",[0,0,62]),
        bay_first_season(R,[0,0,27],demo=demo),
        gate,
        wall("WallLeft",[-6.25,0,44.5],[0.5,57],demo=demo), wall("WallRight",[6.25,0,44.5],[0.5,57],demo=demo),
        wall("WallEnd",[0,0,15.75],[13,0.5],demo=demo), wall("WallStart",[0,0,73.25],[13,0.5],demo=demo)]+
        ([] if demo else [arrow("Arrow",[0,0,55],10), level_cameras(R,[0,44.5],[13,58],[12,20,78])]))

def s_layout(parent,level,dress,pos=None):
    # Two rows from either side: the way runs right of the first and left of the second, then
    # straight into the bay.
    if dress=="depot":
        things=[parked_bus(f"RowA{i}",-15.7+i*3.3,22) for i in range(6)]
        things+=[parked_bus(f"RowB{i}",15.7-i*3.3,54) for i in range(6)]
        things+=[pillar("PillarA",-8,38),pillar("PillarB",8,40)]
        things+=[parked_bus("BayBusLeft",-9.475,74),parked_bus("BayBusRight",-2.525,74)]
        kind,bay_z,top="tight",74,88
    else:
        things=car_row("RowA",-15.5,0.5,22)+car_row("RowB",-0.5,15.5,50)
        things+=[parked_car("BayCarLeft",-9.45,66,0,RED),parked_car("BayCarRight",-2.55,74,180,BLUE)]
        kind,bay_z,top="regular",70,84
    return walled_lot("SBend",level,"Level",[-17,17,-4,top],(9,8,0),(-6,bay_z,0,kind),things,arrow_at=(6,30,8),pos=pos)
def tight_reverse_layout(parent,level,dress,gate=False):
    # A row of bays across the west side of an aisle; the bus comes up the aisle, passes the bay
    # and backs into it, its nose to the aisle. An alarm car stands beside the bay. The bay is
    # tight, but its neighbours stand a little back from its lines (5.4 m between them): an 18 m
    # bus backing in straight has room to correct a degree or two on its way in.
    if dress=="depot":
        things=[parked_bus("BusSouth",-12,36.0,90), parked_bus("BusNorthFar",-12,47.3,90),
                pillar("Pillar1",-1.4,32.9),pillar("Pillar2",-1.4,47.1)]
    else:
        things=[parked_car("CarNorthFar",-18,43.15,90,SILVER), parked_car("CarSouth",-6,36.35,90,BLUE),
                parked_car("CarSouthFar",-18,36.85,270,GREEN)]
    things.append(parked_car("AlarmCar",-6,43.65,270,RED,alarm=True))
    x0,x1=-23,20
    if gate:
        # The aisle is closed by a wall with a gate in it.
        things+=[lambda P,demo: wall("GateWallLeft",[(x0+5.5)/2,0,22],[5.5-x0,0.5],demo=demo),
                 lambda P,demo: wall("GateWallRight",[(12.5+x1)/2,0,22],[x1-12.5,0.5],demo=demo)]
    return walled_lot("TightReverse",level,"Level",[x0,x1,-4,64],(9,7,0),(-12,40,90,"tight"),things,
               arrow_at=(9,30,8),gate=(9,22,7) if gate else None)
def straight_between(parent,level,dress):
    # Straight in, between what stands in the neighbouring bays.
    if dress=="depot":
        things=[parked_bus("BusLeft",-3.6,46),parked_bus("BusRight",3.6,46),parked_bus("BusFarLeft",-8.4,46),
                parked_bus("BusFarRight",8.4,46)]
        things+=[pillar(f"Pillar{i}",x,z) for i,(x,z) in enumerate([(-6,32),(6,32),(-6,60),(6,60)])]
        kind="tight"
    else:
        things=[parked_car("CarLeft",-3.85,40,0,BLUE),parked_car("CarRight",3.85,50,180,SILVER),
                parked_car("CarFarLeft",-3.85,52,180,GREEN)]
        kind="regular"
    return walled_lot("Straight",level,"Level",[-12,12,-4,60],(0,8,0),(0,46,0,kind),things,arrow_at=(0,24,10))
def turn_between(parent,level,dress):
    if dress=="depot":
        things=[parked_bus("BusNorth",19,37.3,90),parked_bus("BusSouth",19,30.7,90,),
                pillar("Pillar1",7,47),pillar("Pillar2",7,20)]
        things+=[parked_bus(f"Fleet{i}",15+i*3.3,4) for i in range(4)]
        kind="tight"
    else:
        things=[parked_car("CarNorth",13,37.45,90,RED),parked_car("CarSouth",24,30.55,270,BLUE),
                parked_car("CarNorthFar",24,37.45,90,GREEN)]+car_row("Row",13,28,6)
        kind="regular"
    return walled_lot("Turn",level,"Level",[-7,30,-4,52],(0,8,0),(19,34,90,kind),things,arrow_at=(0,22,8))
def reverse_between(parent,level,dress):
    if dress=="depot":
        things=[parked_bus("BusLeft",-3.6,28),parked_bus("BusRight",3.6,28)]
        things+=[pillar(f"Pillar{i}",x,z) for i,(x,z) in enumerate([(-6.5,44),(6.5,44),(-6.5,58),(6.5,58)])]
        kind="tight"
    else:
        things=[parked_car("CarLeft",-3.85,24,0,GREEN),parked_car("CarRight",3.85,32,180,RED,alarm=True)]
        kind="regular"
    return walled_lot("Reverse",level,"Level",[-10,10,16,76],(0,64,0),(0,28,0,kind),things,arrow_at=(0,54,10),
               gate=(0,48,20) if dress=="depot" else None)

# Level01: the straight drive (s1-01) and the turn between parked cars (s1-02).
write("assets/scenes/Level01.json",{"objects":[
    obj("Level",comps=[c("LevelRoot",_soundManager="LevelSound",_cameraController="Camera"), c("LevelInput"), c("RouteHint"), c("WorldLook",_look="day")],
        children=[straight_layout("Level"),turn_layout("Level",[80,0,0])]),
    camera(), level_sound()]})

# Level02: reverse into a bay behind a gate (s1-03).
write("assets/scenes/Level02.json",{"objects":[
    obj("Level",comps=[c("LevelRoot",_soundManager="LevelSound",_cameraController="Camera"), c("LevelInput"), c("RouteHint"), c("WorldLook",_look="day")],children=[reverse_layout("Level")]),
    camera(), level_sound()]})

def mirrored(o):
    """The layout `o` seen in a mirror across its z axis: every position's x and every turn about
    the up axis change sign, down to the last child, so a way that turned right turns left."""
    t=o.get("transform",{})
    if "position" in t: t["position"]=[-t["position"][0]]+t["position"][1:]
    if "rotation" in t: t["rotation"]=[t["rotation"][0],(-t["rotation"][1])%360,t["rotation"][2]]
    for child in o.get("children",[]): mirrored(child)
    return o

# The levels after the first three, one scene each: (level, scene, look, layout). The night's lot
# is the day's and the depot's layouts seen in a mirror, so no way there is one met before.
NEW_LEVELS=[
    ("s1-04","Level03","day",lambda: s_layout("Level","s1-04","day")),
    ("s1-05","Level04","day",lambda: tight_reverse_layout("Level","s1-05","day")),
    ("s2-01","Level05","depot",lambda: straight_between("Level","s2-01","depot")),
    ("s2-02","Level06","depot",lambda: turn_between("Level","s2-02","depot")),
    ("s2-03","Level07","depot",lambda: reverse_between("Level","s2-03","depot")),
    ("s2-04","Level08","depot",lambda: s_layout("Level","s2-04","depot")),
    ("s2-05","Level09","depot",lambda: tight_reverse_layout("Level","s2-05","depot",gate=True)),
    ("s3-01","Level10","night",lambda: mirrored(straight_between("Level","s3-01","night"))),
    ("s3-02","Level11","night",lambda: mirrored(turn_between("Level","s3-02","night"))),
    ("s3-03","Level12","night",lambda: mirrored(reverse_between("Level","s3-03","night"))),
    ("s3-04","Level13","night",lambda: mirrored(s_layout("Level","s3-04","night"))),
    ("s3-05","Level14","night",lambda: mirrored(tight_reverse_layout("Level","s3-05","night",gate=True))),
]
for level,scene,look,layout in NEW_LEVELS:
    write(f"assets/scenes/{scene}.json",{"objects":[
        obj("Level",comps=[c("LevelRoot",_soundManager="LevelSound",_cameraController="Camera"), c("LevelInput"), c("RouteHint"), c("WorldLook",_look=look)],children=[layout()]),
        camera(), level_sound()]})

# Menu: the lot the menus stand over — parked cars in two rows, a bus on its way in, an empty
# bay. Only pictures: no colliders, nothing moves. It is the backdrop when the demo is off; with
# it on, the demo below hides it and plays the layouts in turn (see MenuDemo).
def parked(name,pos,rot,colour):
    return obj(name,pos,rot,comps=[shape("box",[1.9,4.6],colour,2,"car")])
def stripe(name,pos,size):
    return obj(name,pos,comps=[shape("box",size,LINE,1)])
lot=[obj("Ground",[0,0,0],comps=[shape("box",[72,40],ASPHALT,0,"ground")])]
for row,(z,rot) in enumerate([(13,[0,0,0]),(-13,[0,180,0])]):
    for i in range(12):
        x=-30+i*5.5
        lot.append(stripe(f"Line{row}_{i}",[x-2.75,0.01,z],[0.15,6.5]))
        if i==7 and row==1:
            continue  # the empty bay below
        if (i*7+row*3)%5==0:
            continue  # a free space here and there
        lot.append(parked(f"Car{row}_{i}",[x,0,z],rot,CAR_COLOURS[(i*3+row*5)%len(CAR_COLOURS)]))
    lot.append(stripe(f"Line{row}_end",[-30+12*5.5-2.75,0.01,z],[0.15,6.5]))
lot.append(obj("Bay",[8.5,0,-13],[0,0,0],children=[
    obj("Marking",[0,0.01,0],comps=[c("ShapeRenderer",shape="box",size=[3.6,13.6],layer=1,
        material={"_Emission":[1,1,1,1]},lineWidth=0.15,visual="bay")])]))
lot.append(obj("Bus",[-4,0,1],[0,62,0],comps=[shape("box",[2.55,12.0],[0.95,0.75,0.1,1],5,"bus")],
    children=[obj("Windscreen",[0,0.1,5.4],comps=[shape("box",[2.25,0.8],[0.6,0.8,0.95,1],6)])]))
for n,z in (("WallNorth",20.25),("WallSouth",-20.25)):
    lot.append(obj(n,[0,0,z],comps=[shape("box",[72.5,0.5],WALL,2,"wall")]))
# The demo's copies of the layouts, far off the lot and apart from each other.
demo=obj("Demo",comps=[c("MenuDemo",_bus="templates/demo/DemoBus",_camera="Camera",_still="Lot")],children=[
    straight_layout("Demo",[200,0,0],demo=True),
    turn_layout("Demo",[300,0,0],demo=True),
    reverse_layout("Demo",[400,0,0],demo=True)])
write("assets/scenes/Menu.json",{"objects":[
    obj("Lot",children=lot),
    demo,
    obj("Camera",[0,44,0],comps=[c("Camera")])]})

def bus(name,length,width,mass,tuning,color,demo=False):
    # The demo's bus is the city bus without the player's tag and without the parking sensor.
    half=length/2
    sensor=[] if demo else [
        # Beeps nearing an obstacle and shows the gap as an arc at the nearest corner, over the bus.
        c("ParkingSensor",_size=[width,length],_beep="sounds/parking-beep",_tone="sounds/parking-tone",
          _outputGroup="Effects",_volume=0.7),
        c("ParkingSensorArc",layer=7)]
    return {"object":obj(name,tag=DEMO_TAG if demo else "Player",comps=[
        c("Rigidbody",Type="Dynamic",Mass=mass,LinearDamping=0.0,AngularDamping=0.5),
        c("BoxCollider",Size=[width,length],Friction=0.5),
        c("VehicleBody",**tuning),
        c("VehicleParkingHolder",_carFront="Front"),
        shape("box",[width,length],color,5,"bus")]+sensor,
      children=[obj("Front",[0,0,half]),
                obj("Windscreen",[0,0.1,half-0.6],comps=[shape("box",[width-0.3,0.8],[0.6,0.8,0.95,1],6)])])}
write("assets/templates/buses/CityBus.json",
      bus("CityBus",12.0,2.55,12000,{},[0.95,0.75,0.1,1]))
write("assets/templates/buses/Coach.json",
      bus("Coach",15.0,2.55,18000,{"FrontAxle":4.8,"RearAxle":-2.6,"SteerSpeed":40.0,"MaxLateralAcceleration":3.5,
          "EngineForce":23000.0,"EnginePower":260000.0,"ReverseForce":14000.0,"BrakeForce":80000.0,
          "HandbrakeForce":55000.0,"EngineBrakeForce":7000.0,"MaxForwardSpeed":16.0,"MaxReverseSpeed":3.5,"DragArea":6.5},[0.2,0.45,0.8,1]))
def articulated(name,front_length,rear_length,width,masses,tuning,trailer,hinge_gap,max_angle,color):
    """A bus in two sections: the front drives (VehicleBody, parking holder, sensor) and the rear,
    its own body, hangs on a hinge `hinge_gap` metres behind the front's end and follows like a
    trailer. The front's object is the bus's origin; the rear is its child, so the whole bus is
    placed as one. Both carry the player's tag, so either half hitting something costs a star."""
    half=front_length/2
    hinge=-half-hinge_gap
    rear_centre=hinge-hinge_gap-rear_length/2
    rear=obj("Rear",[0,0,rear_centre],tag="Player",comps=[
        c("Rigidbody",Type="Dynamic",Mass=masses[1],LinearDamping=0.0,AngularDamping=0.5),
        c("BoxCollider",Size=[width,rear_length],Friction=0.5),
        c("HingeJoint",ConnectedBody="",Anchor=[0,hinge-rear_centre],ConnectedAnchor=[0,hinge],MaxAngle=max_angle),
        c("TrailerAxle",**trailer),
        shape("box",[width,rear_length],color,5,"bus")],
      children=[
        # The bellows over the hinge: drawn under both halves, turning with the rear, and as solid
        # as it looks (the two halves it joins never collide with it or each other).
        obj("Bellows",[0,0,hinge-rear_centre],tag="Player",comps=[
            c("BoxCollider",Size=[width-0.25,2*hinge_gap+0.5],Friction=0.5),
            shape("box",[width-0.25,2*hinge_gap+0.5],[0.36,0.36,0.38,1],4)])])
    return {"object":obj(name,tag="Player",comps=[
        c("Rigidbody",Type="Dynamic",Mass=masses[0],LinearDamping=0.0,AngularDamping=0.5),
        c("BoxCollider",Size=[width,front_length],Friction=0.5),
        c("VehicleBody",**tuning),
        c("VehicleParkingHolder",_carFront="Front",_sections=["Rear"]),
        shape("box",[width,front_length],color,5,"bus"),
        c("ParkingSensor",_size=[width,front_length],_rearSection="Rear",_rearSize=[width,rear_length],
          _beep="sounds/parking-beep",_tone="sounds/parking-tone",_outputGroup="Effects",_volume=0.7),
        c("ParkingSensorArc",layer=7)],
      children=[obj("Front",[0,0,half]),
                obj("Windscreen",[0,0.1,half-0.6],comps=[shape("box",[width-0.3,0.8],[0.6,0.8,0.95,1],6)]),
                rear])}
# 18 m: a 10.8 m front with its axles 5.8 m apart, a 0.3 m gap either side of the hinge, a 6.6 m
# rear whose axle is 4.8 m behind the hinge.
write("assets/templates/buses/ArticulatedBus.json",
      articulated("ArticulatedBus",10.8,6.6,2.55,(11000,6500),
          {"FrontAxle":3.2,"RearAxle":-2.6,"MaxSteerAngle":32.0,"SteerSpeed":42.0,"MaxLateralAcceleration":3.2,
           "EngineForce":21000.0,"EnginePower":210000.0,"ReverseForce":12000.0,"BrakeForce":62000.0,
           "HandbrakeForce":42000.0,"EngineBrakeForce":6000.0,"MaxForwardSpeed":12.5,"MaxReverseSpeed":3.0,
           "DragArea":6.0},
          {"Axle":-1.2,"Cornering":8.0,"ReverseCornering":0.5,"BrakeForce":22000.0,"ReverseTurn":0.67,"ReversePivot":1.4},0.3,50.0,[0.85,0.2,0.2,1]))
write("assets/templates/demo/DemoBus.json",
      bus("DemoBus",12.0,2.55,12000,{},[0.95,0.75,0.1,1],demo=True))

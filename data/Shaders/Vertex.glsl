#version 330

// For surfaces made of flat faces (the pyramid, the plane): the fragment shader finds each
// face's normal from the world position, so the mesh needs no normals.

// The game stores its matrices row by row for column vectors and sends them unchanged,
// so each one arrives here transposed: apply it with the vector on the left.
uniform mat4 g_Local_To_World;
uniform mat4 g_World_To_View;
uniform mat4 g_View_To_Screen;

// The mesh's vertex layout: attribute 0 the position, attribute 1 the colour (bytes
// normalised to 0 to 1).
layout(location = 0) in vec3 i_Position;
layout(location = 1) in vec4 i_Color;

out vec4 v_Color;
out vec3 v_WorldPosition;
out vec3 v_WorldNormal;

void main()
{
    vec4 worldPosition = vec4(i_Position, 1.0) * g_Local_To_World;
    vec4 viewPosition = worldPosition * g_World_To_View;
    gl_Position = viewPosition * g_View_To_Screen;
    v_Color = i_Color;
    v_WorldPosition = worldPosition.xyz;
    // No smooth normal: zero tells the fragment shader to use the face's own.
    v_WorldNormal = vec3(0.0);
}
